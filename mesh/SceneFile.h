#pragma once
// The 3D scene as one byte stream: the scene file ".plv" and the block handed
// to the outside viewer hold the same bytes. A scene header (extents, centre,
// opacity, highest draw group), then the groups, each with its surfaces,
// polyline objects, picture sets and meshes; every record opens with a
// version text, and a reader refuses a version newer than its own.
//
// Reading is bounded: every count and block is checked against the bytes
// left before anything is allocated. A scene is read into new groups and
// takes them only when the whole stream was read, so a refused or damaged
// file leaves the scene as it was and says why. Pictures embedded in the
// stream are written into the raster folder under their own base name (never
// a path the stream names) and deleted with the picture.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CDati3DView;
class CMemFile;

inline constexpr const char* kSceneFileFilter = "Pellucor file (*.plv)|*.plv||";
inline constexpr const char* kSceneFileExtension = "plv";

// A stream that does not hold what its counts and lengths say (the path and the reason follow).
inline constexpr int IDS_SCENE_FILE_DAMAGED = 64034;
inline constexpr const char* kSceneFileDamagedText = "The file '%s' is damaged and was not read: %s.";
// A newer record (the path follows).
inline constexpr const char* kSceneNewerVersionText =
    "The file '%s' has an invalid format version, you need to get a newer version of Tessaro Tools to open it.";

// Pictures embedded in a stream are copied in pieces of this size.
inline constexpr std::size_t kScenePictureChunk = 100000;

// Writes the scene with the given vertex-data switch (also stored in the
// scene): objects without content are dropped first, and objects written as
// vertex data build it at full opacity when they have none. False when an
// object could not be written; the stream then stops there.
bool WriteScene(CDati3DView& scene, CMemFile& out, bool vertexData);

// Where a read stream's embedded pictures go, and the name its messages give the stream.
struct SceneReadPlace {
    std::filesystem::path rasterFolder;
    std::string sourceName;
};
// The program's raster folder ("Raster" in the data folder).
std::filesystem::path SceneRasterFolder();

// Reads a whole stream into the scene. On success the scene's groups and
// header are those of the stream; on failure the scene is unchanged and the
// user was told why (a newer version, or damage named by its reason). The
// result is also kept as the scene's load result.
bool ReadScene(CDati3DView& scene, CMemFile& in, const SceneReadPlace& place);

// The stream into a file, replacing it only once the whole stream is written.
bool SaveSceneFile(CDati3DView& scene, const std::filesystem::path& path, bool vertexData);
// A file read whole, then ReadScene with the raster folder given (the
// program's one when empty). File errors are reported with the file message.
bool LoadSceneFile(CDati3DView& scene, const std::filesystem::path& path,
                   const std::filesystem::path& rasterFolder = {});

// folder / name when that does not exist, else the first of base1.ext,
// base2.ext, ... that does not; empty when the folder does not exist.
std::filesystem::path MakeUniqueFileName(const std::filesystem::path& folder, const std::string& name);

// Triangles (as point indexes) that an old polyline record's points stand for
// by their primitive: a list takes complete triples, a strip turns every
// second triangle, a fan turns about the first point; strips with one normal
// per vertex give none.
std::vector<std::array<int32_t, 3>> OldRecordTriangles(int32_t pointCount, int32_t primitive);
