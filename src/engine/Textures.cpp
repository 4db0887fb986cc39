/*
 * Keeps a registry of OpenGL textures by name and fills it from a pack folder. `loadTextures`
 * loads each picture as a 2D texture named after its file, then reads the "cubes", "modp" and
 * "moda" subfolders as cube maps and 2D texture arrays. Cube-map array folders are only
 * registered; `getTexture` reads one when its name is first asked for, and `loadPendingTextures`
 * reads all that remain. Loads report to the caller's progress function through `Steps`, and that
 * function can stop them. Every loader binds its new texture and uploads into whatever is bound,
 * so a current GL context is needed.
 */
#include "engine/Textures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/FileSystem.h"
#include "engine/NumericSettings.h"
#include "engine/PngImage.h"

// Owns every texture id in it: replacing a name's id, or calling `unloadTextures`, deletes the old
// one.
std::map<std::string, GLuint> loadedTextures;

namespace {

// Cube-map arrays registered but not yet read (their folder and face size):
// the terrain's are the largest textures by far and only a game or the map
// maker draws them, so each is read, uploaded and mipmapped when its name is
// first asked for, or ahead of that with `loadPendingTextures`.
struct PendingCubes {
    std::string folder;
    int size;
};
// Keyed by the texture's name, which is the folder's entry name. An entry leaves when its name is
// assigned or read.
std::map<std::string, PendingCubes> pendingTextures;

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool isLayeredTarget(GLenum target)
{
    return target == GL_TEXTURE_3D || target == GL_TEXTURE_2D_ARRAY
        || target == GL_TEXTURE_CUBE_MAP_ARRAY;
}

// The storage a layered upload goes into must hold the whole picture at that
// layer; otherwise OpenGL would refuse it with only an error flag to show.
bool fitsLayer(const std::string& path, GLenum target, int layer, int width, int height)
{
    // Reads level 0 of the texture bound at `target`, which the loaders bound just before.
    GLint w = 0, h = 0, depth = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_DEPTH, &depth);
    if (width <= w && height <= h && layer >= 0 && layer < depth)
        return true;
    std::fprintf(stderr, "%s: a %dx%d picture does not fit layer %d of %dx%dx%d; skipped\n",
                 path.c_str(), width, height, layer, w, h, depth);
    return false;
}

// Uploads 8-bit rows padded to 4 bytes, whatever unpack alignment the text
// code has left in force.
bool upload(const std::string& path, GLenum target, int layer, int width, int height, GLenum format,
            const void* pixels)
{
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    bool done = true;
    if (isLayeredTarget(target)) {
        done = fitsLayer(path, target, layer, width, height);
        if (done)
            glTexSubImage3D(target, 0, 0, 0, layer, width, height, 1, format, GL_UNSIGNED_BYTE,
                            pixels);
    } else {
        // For plain and cube-map face targets, level 0 is allocated and filled in one call, stored
        // in the picture's own format.
        glTexImage2D(target, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return done;
}

GLuint newTexture(GLenum target)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The texture is left bound, because `setFilters` and the uploads that follow act on the bound
    // texture.
    glBindTexture(target, texture);
    return texture;
}

void setFilters(GLenum target, GLint wrap, GLint minFilter)
{
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_2D_ARRAY)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    // Min filters with mipmaps need a glGenerateMipmap after upload, as the cube loaders do.
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void deleteTexture(GLuint texture)
{
    glDeleteTextures(1, &texture);
}

// "c" followed by a decimal digit: a face file of a cube-map array folder.
bool isFaceFile(const std::string& name)
{
    return name.size() >= 2 && name[0] == 'c' && std::isdigit(static_cast<unsigned char>(name[1]));
}

// A decimal digit first and ".png" inside: a layer file of a texture array.
bool isLayerFile(const std::string& name)
{
    return !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) && contains(name, ".png");
}

// A load's progress: the steps done of those known so far (or of all of
// them, when `counted` ahead), told to the caller's function. Once it says
// stop, every later step is skipped.
struct Steps {
    LoadProgress progress = nullptr;
    int done = 0;
    int total = 0;
    bool counted = false;
    bool stopped = false;

    // Counts one step done; false once the load is to stop.
    bool next()
    {
        ++done;
        // Dividing by the larger of total and done keeps the fraction at most 1 when steps run
        // past the total: done 12 of total 10 reports 1. With no progress function nothing stops.
        if (progress && !stopped && !progress(float(done) / float(std::max(total, done))))
            stopped = true;
        return !stopped;
    }
};

GLuint loadCubeMapArray(const std::string& folder, int size, Steps* steps);
int cubeFaceCount(const std::string& folder);
GLuint loadTexArray(const std::string& folder, int width, int height, Steps* steps);

// Reads the "cubes" folder in one of two layouts, chosen by "GLV4". Either extension-less entries
// are registered as cube-map array folders, or single cube maps are loaded at once. Each counts
// one step beyond the total.
void loadCubes(const std::string& folder, int faceSize, Steps& steps)
{
    std::vector<std::string> entries;
    scanDirectory(entries, folder);
    const bool glv4 = gameOptions.getBool("GLV4", true);
    for (const std::string& entry : entries) {
        if (steps.stopped)
            return;
        if (glv4 && entry.find('.') == std::string::npos) {
            const std::string path = folder + "/" + entry;
            // A folder that makes no whole cube maps is reported now.
            if (cubeFaceCount(path) > 0)
                pendingTextures[entry] = {path, faceSize};
            steps.next();
        } else if (!glv4 && contains(entry, ".c0") && entry.size() > 7) {
            // A face-0 file names one cube map, read at once: "sky.c0.png" less its last 7
            // characters is "sky". The other faces' files contain no ".c0" and are passed over.
            const std::string name = entry.substr(0, entry.size() - 7);
            assignTexture(name, loadCubeMap(folder + "/" + name));
            steps.next();
        }
    }
}

} // namespace

void scanDirectory(std::vector<std::string>& list, const std::string& folder)
{
    // A folder that cannot be listed is reported and leaves `list` as it was; entries are appended
    // to what is already there.
    const auto entries = listDirectory(folder, true);
    if (!entries) {
        std::fprintf(stderr, "Could not open %s Folder!\n", folder.c_str());
        return;
    }
    list.insert(list.end(), entries->begin(), entries->end());
}

std::string textureName(const std::string& entry)
{
    // Drops the last four characters: "ship.png" becomes "ship", and names under four characters
    // stay whole.
    return entry.size() < 4 ? entry : entry.substr(0, entry.size() - 4);
}

void assignTexture(const std::string& name, GLuint texture)
{
    // A failed load (0) neither replaces the name's texture nor clears its pending entry.
    if (texture == 0)
        return;
    pendingTextures.erase(name);
    const auto it = loadedTextures.find(name);
    if (it != loadedTextures.end()) {
        // Assigning the id a name already has must not delete it.
        if (it->second != texture)
            deleteTexture(it->second);
        it->second = texture;
    } else {
        loadedTextures.emplace(name, texture);
    }
}

GLuint getTexture(const std::string& name)
{
    // The first request for a pending cube-map array reads it now, without progress. The entry is
    // erased before reading, so a failed read is not retried.
    if (auto pending = pendingTextures.find(name); pending != pendingTextures.end()) {
        const PendingCubes cubes = pending->second;
        pendingTextures.erase(pending);
        // Asked for in the middle of drawing: the caller's binding stays.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP_ARRAY, &bound);
        assignTexture(name, loadCubeMapArray(cubes.folder, cubes.size, nullptr));
        glBindTexture(GL_TEXTURE_CUBE_MAP_ARRAY, GLuint(bound));
    }
    auto it = loadedTextures.find(name);
    // An unknown name, or a pending one whose folder failed, gets the stand-by "dne"; 0 when that
    // is missing too.
    if (it == loadedTextures.end())
        it = loadedTextures.find("dne");
    return it == loadedTextures.end() ? 0 : it->second;
}

bool loadPendingTextures(LoadProgress progress)
{
    Steps steps;
    steps.progress = progress;
    steps.counted = true;
    // The total is counted before any reading. `counted` then stops `loadCubeMapArray` from adding
    // the faces a second time.
    for (const auto& [name, cubes] : pendingTextures)
        steps.total += cubeFaceCount(cubes.folder);
    while (!pendingTextures.empty() && !steps.stopped) {
        // Each entry is erased before its read, so the map always shrinks. Once stopped, the rest
        // stay pending for `getTexture`.
        const auto pending = pendingTextures.begin();
        const std::string name = pending->first;
        const PendingCubes cubes = pending->second;
        pendingTextures.erase(pending);
        assignTexture(name, loadCubeMapArray(cubes.folder, cubes.size, &steps));
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP_ARRAY, 0);
    return !steps.stopped;
}

void unloadTextures()
{
    // Pending entries own no GL object, so they are only forgotten.
    pendingTextures.clear();
    for (const auto& [name, texture] : loadedTextures)
        deleteTexture(texture);
    loadedTextures.clear();
}

bool loadTextures(const std::string& folder, const GameOptions& store, LoadProgress progress)
{
    std::vector<std::string> entries;
    scanDirectory(entries, folder);
    Steps steps;
    steps.progress = progress;
    // One step per folder entry, the subfolder names included. Array layers add to the total when
    // their folder is counted; cube entries run past it.
    steps.total = int(entries.size());
    bool cubes = false, modp = false, moda = false;
    // The three subfolder names are only noted here. Every other entry is loaded as a picture
    // under its name less the extension, and a failed one is ignored by `assignTexture`.
    for (const std::string& entry : entries) {
        if (entry == "cubes")
            cubes = true;
        else if (entry == "modp")
            modp = true;
        else if (entry == "moda")
            moda = true;
        else
            assignTexture(textureName(entry), loadPicture(folder + "/" + entry));
        // A stop leaves the remaining pictures and all subfolders unread.
        if (!steps.next())
            return false;
    }
    // Cubes are read only after every picture, with the face size taken from the settings.
    if (cubes)
        loadCubes(folder + "/cubes", intSetting(Setting::CubeTextureSize, store), steps);
    const int layerSize = intSetting(Setting::ModuleTextureSize, store);
    if (modp && !steps.stopped)
        assignTexture("modp", loadTexArray(folder + "/modp/", layerSize, layerSize, &steps));
    if (moda && !steps.stopped)
        assignTexture("moda", loadTexArray(folder + "/moda/", layerSize, layerSize, &steps));
    return !steps.stopped;
}

GLuint loadPicture(const std::string& path)
{
    const GLuint texture = newTexture(GL_TEXTURE_2D);
    // Repeating and linearly filtered, without mipmaps.
    setFilters(GL_TEXTURE_2D, GL_REPEAT, GL_LINEAR);
    bool ok = true;
    if (contains(path, ".bmp"))
        ok = loadBMP(path, texture, GL_TEXTURE_2D, 0);
    if (contains(path, ".png"))
        ok = loadPNG(path, texture, GL_TEXTURE_2D, 0) != 0;
    // A picture that could not be read is not kept: the caller's name then
    // falls back to the stand-by picture.
    if (!ok) {
        deleteTexture(texture);
        return 0;
    }
    return texture;
}

GLuint loadPNG(const std::string& path, GLuint texture, GLenum target, int layer)
{
    const auto image = decodePNG(path);
    if (!image)
        return 0;
    const GLenum format = image->channels == 3 ? GL_RGB : GL_RGBA;
    if (!upload(path, target, layer, image->width, image->height, format, image->pixels.data()))
        return 0;
    // Returns the id it was given, so the result is nonzero only for a real texture.
    return texture;
}

SDL_Surface* readBMP(const std::string& path)
{
    ReadFailure failure;
    // Reads at most kMaxPictureFileBytes; the reason for a failure goes to standard error.
    const std::optional<std::string> bytes = readFile(path, &failure, kMaxPictureFileBytes);
    if (!bytes) {
        std::fprintf(stderr, "%s: %s; not read\n", path.c_str(), failure.why.c_str());
        return nullptr;
    }
    SDL_RWops* in = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    // The 1 lets SDL close the memory stream. The decoded surface owns its own pixels, so `bytes`
    // may go at return.
    SDL_Surface* picture = in ? SDL_LoadBMP_RW(in, 1) : nullptr;
    if (!picture)
        std::fprintf(stderr, "error loading:%s\n", path.c_str());
    return picture;
}

// The texture parameter is unused: the upload goes to whatever is bound at `target`.
bool loadBMP(const std::string& path, GLuint, GLenum target, int layer)
{
    std::printf("Loading: %s\n", path.c_str());
    SDL_Surface* loaded = readBMP(path);
    if (!loaded)
        return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    bool ok = false;
    // Only rows without padding are uploaded, matching the 4-byte row alignment `upload` sets.
    if (rgba && rgba->pitch == rgba->w * 4) {
        SDL_LockSurface(rgba);
        ok = upload(path, target, layer, rgba->w, rgba->h, GL_RGBA, rgba->pixels);
        SDL_UnlockSurface(rgba);
    } else {
        std::fprintf(stderr, "error loading:%s\n", path.c_str());
    }
    // Both surfaces are freed on every path; SDL_FreeSurface ignores null.
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    return ok;
}

GLuint loadCubeMap(const std::string& base)
{
    const GLuint texture = newTexture(GL_TEXTURE_CUBE_MAP);
    setFilters(GL_TEXTURE_CUBE_MAP, GL_CLAMP_TO_EDGE, GL_LINEAR_MIPMAP_LINEAR);
    bool ok = true;
    for (int i = 0; i < 6; ++i) {
        // Faces ".c0.png" to ".c5.png" go to the six face targets, whose enum values follow each
        // other from POSITIVE_X.
        const std::string path = base + ".c" + std::to_string(i) + ".png";
        if (!loadPNG(path, texture, GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0))
            ok = false;
    }
    // A cube map short of a face cannot be sampled at all.
    if (!ok) {
        std::fprintf(stderr, "%s: cube map incomplete; skipped\n", base.c_str());
        deleteTexture(texture);
        return 0;
    }
    // Mipmaps are built only once all six faces are in.
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    return texture;
}

GLuint loadCubeMapArray(const std::string& folder, int size)
{
    return loadCubeMapArray(folder, size, nullptr);
}

namespace {

// The face files of a cube-map array folder, or 0 (reported) when they make
// no whole number of cube maps.
int cubeFaceCount(const std::string& folder)
{
    std::vector<std::string> entries;
    scanDirectory(entries, folder);
    const int faces = int(std::count_if(entries.begin(), entries.end(), isFaceFile));
    // Example: 12 face files make two cube maps, while 7 or 0 are reported and give 0.
    if (faces == 0 || faces % 6 != 0) {
        std::fprintf(stderr, "%s: %d faces do not make whole cube maps; skipped\n", folder.c_str(),
                     faces);
        return 0;
    }
    return faces;
}

GLuint loadCubeMapArray(const std::string& folder, int size, Steps* steps)
{
    // The face files are counted, then read by number from "c0.png" to "c<faces-1>.png", whatever
    // their actual names.
    const int faces = cubeFaceCount(folder);
    if (faces == 0)
        return 0;
    const GLuint texture = newTexture(GL_TEXTURE_CUBE_MAP_ARRAY);
    // Allocates storage for every face, `size` square, one layer per face (six per cube map). A
    // larger picture is then refused by `fitsLayer`.
    glTexImage3D(GL_TEXTURE_CUBE_MAP_ARRAY, 0, GL_RGBA, size, size, faces, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    setFilters(GL_TEXTURE_CUBE_MAP_ARRAY, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR);
    if (steps && !steps->counted)
        steps->total += faces;
    for (int i = 0; i < faces; ++i) {
        loadPNG(folder + "/c" + std::to_string(i) + ".png", texture, GL_TEXTURE_CUBE_MAP_ARRAY, i);
        // A stop ends the reading, but the array is still mipmapped and returned.
        if (steps && !steps->next())
            break;
    }
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP_ARRAY);
    return texture;
}

GLuint loadTexArray(const std::string& folder, int width, int height, Steps* steps)
{
    std::vector<std::string> entries;
    scanDirectory(entries, folder);
    // Layer files are counted, then read by number from "0.png". `folder` ends with a slash, as
    // the callers give it.
    const int layers = int(std::count_if(entries.begin(), entries.end(), isLayerFile));
    if (steps)
        steps->total += layers;
    const GLuint texture = newTexture(GL_TEXTURE_2D_ARRAY);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGB, width, height, layers, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 nullptr);
    setFilters(GL_TEXTURE_2D_ARRAY, GL_CLAMP_TO_EDGE, GL_LINEAR);
    for (int i = 0; i < layers; ++i) {
        loadPNG(folder + std::to_string(i) + ".png", texture, GL_TEXTURE_2D_ARRAY, i);
        if (steps && !steps->next())
            break;
    }
    return texture;
}

} // namespace

GLuint loadTexArray(const std::string& folder, int width, int height)
{
    return loadTexArray(folder, width, height, nullptr);
}

SDL_Surface* loadPNGSurface(const std::string& path)
{
    const auto image = decodePNG(path);
    if (!image)
        return nullptr;
    // Bits per pixel are channels times 8, with the red mask on the lowest byte; alpha gets a mask
    // only with four channels.
    const Uint32 alpha = image->channels == 4 ? 0xFF000000u : 0;
    SDL_Surface* surface = SDL_CreateRGBSurface(0, image->width, image->height, image->channels * 8,
                                                0x000000FFu, 0x0000FF00u, 0x00FF0000u, alpha);
    if (!surface) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), SDL_GetError());
        return nullptr;
    }
    // The surface keeps its own copy, freed with it.
    const size_t row = std::min(size_t(surface->pitch), image->rowBytes);
    auto* out = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < image->height; ++y)
        std::memcpy(out + size_t(surface->pitch) * y, image->pixels.data() + image->rowBytes * y, row);
    return surface;
}
