#pragma once

#include <string>

#include "engine/ByteStream.h"
#include "support/TempDir.h"
#include "world/Feature.h"
#include "world/Map.h"
#include "world/ProtoWorld.h"

// Writes "Maps/<name>.kmap" in the folder: a w x h x d map with the feature
// of that kind in every cell.
inline void writeFilledMap(const TempDir& dir, const std::string& name, int kind, int w, int h, int d)
{
    Map map(w, h, d);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            for (int z = 0; z < d; ++z)
                map.getProto()->set(x, y, z, int2Feature(kind));
    ByteWriter out;
    map.write(out);
    dir.write("Maps/" + name + ".kmap",
              std::string(reinterpret_cast<const char*>(out.data().data()), out.data().size()));
}
