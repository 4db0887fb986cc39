#pragma once

#include <map>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <SDL.h>

class GameOptions;

// Told the fraction done (0..1) as a long load goes on; start-up shows it on
// the loading screen and handles the window's events there. Returning false
// stops the load: what is not yet loaded stays unloaded.
using LoadProgress = bool (*)(float fraction);

// Every registered texture by name; the registry owns them.
extern std::map<std::string, GLuint> loadedTextures;

// Loads a texture folder: each picture (PNG or BMP) under its entry name minus
// the last four characters, "cubes" as cube maps (cube-map arrays of its
// sub-folders when "GLV4" is true), "modp" and "moda" as 2D texture arrays of
// their numbered layers 0.png, 1.png, ... "TT_SIZE" (default 512) and
// "MT_SIZE" (default 128) come from the store given, "GLV4" from
// `gameOptions`. A cube-map array is only counted here (a folder that makes
// no whole cube maps is reported at once) and read at the first `getTexture`
// of its name. Later loads replace same-named textures. `progress`, when
// given, is told after each picture, cube map and array layer; false from it
// stops the load there (a texture array stopped part-way keeps its undefined
// layers), and the call returns false.
bool loadTextures(const std::string& folder, const GameOptions& store, LoadProgress progress = nullptr);

// Registers a texture under a name, deleting the one it replaces. 0 is ignored.
void assignTexture(const std::string& name, GLuint texture);

// The texture of that name, else the one registered as "dne", else 0. A
// cube-map array not yet read is read now; the caller's cube-map-array
// binding stays.
GLuint getTexture(const std::string& name);

// Reads every cube-map array not yet read, in name order, so that none is
// read in the middle of a later frame. `progress`, when given, is told after
// each face of all of them; false from it stops the read there (the array
// being read keeps its faces so far, those after it stay unread until asked
// for), and the call returns false.
bool loadPendingTextures(LoadProgress progress = nullptr);

// Deletes every registered texture and empties the registry.
void unloadTextures();

// The registry name of a folder entry: the entry minus its last four
// characters ("rock.png" is "rock"); shorter entries stay whole.
std::string textureName(const std::string& entry);

// Appends the name of every entry of the folder, "." and ".." included, in
// byte order. A folder that cannot be opened prints
// "Could not open <folder> Folder!" and a line end on standard error.
void scanDirectory(std::vector<std::string>& list, const std::string& folder);

// A new 2D texture (repeat, linear) with the picture loaded as BMP when the
// path contains ".bmp" and as PNG when it contains ".png". 0 when the picture
// could not be read; a path that is neither gives an empty texture.
GLuint loadPicture(const std::string& path);

// Decodes a PNG into the bound texture: into layer `layer` of the storage for
// GL_TEXTURE_3D, GL_TEXTURE_2D_ARRAY and GL_TEXTURE_CUBE_MAP_ARRAY, else as
// level 0 of `target`. Returns the texture, or 0 on failure.
GLuint loadPNG(const std::string& path, GLuint texture, GLenum target, int layer);

// A BMP file decoded by SDL from its bytes (`readFile`, at most
// `kMaxPictureFileBytes`); null, with one line on standard error, when it
// could not be read ("<path>: is a pipe; not read") or decoded ("error
// loading:<path>").
SDL_Surface* readBMP(const std::string& path);

// The same for a BMP read by `readBMP`, uploaded as RGBA. False on failure.
bool loadBMP(const std::string& path, GLuint texture, GLenum target, int layer);

// A cube map from base + ".c0.png" to base + ".c5.png" (+X, -X, +Y, -Y, +Z, -Z),
// with mipmaps. 0 when a face could not be read.
GLuint loadCubeMap(const std::string& base);

// A cube-map array of size × size RGBA faces from folder/c0.png, c1.png, ...
// (file i is layer i / 6, face i % 6), with mipmaps. 0 when the files are not
// a whole number of cube maps.
GLuint loadCubeMapArray(const std::string& folder, int size);

// A 2D texture array of RGB width × height layers from folder + "0.png",
// folder + "1.png", ... (the folder path ends in "/"). A layer that cannot be
// read stays undefined.
GLuint loadTexArray(const std::string& folder, int width, int height);

// A new surface owning the decoded picture (24-bit RGB or 32-bit RGBA with red
// in the lowest byte), or null.
SDL_Surface* loadPNGSurface(const std::string& path);
