#include "files/viewer_folder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The repository a build tree was configured from, as its marker beside the
// programs names it (the first line); empty beside an installed program.
// The path is read at run time rather than compiled in, so that the same
// source built in two folders gives the same programs.
std::string repositoryOfBuildTree(const fs::path& programFolder) {
    std::ifstream marker(programFolder / BUILD_TREE_MARKER);
    std::string repository;
    if (!marker || !std::getline(marker, repository) || !fs::path(repository).is_absolute()) {
        return "";
    }
    return repository;
}

} // namespace

std::vector<std::string> dataFolders(const std::string& mapPath) {
    std::vector<std::string> folders;
    if (!mapPath.empty()) {
        const fs::path mapFolder = fs::path(mapPath).parent_path();
        folders.push_back(mapFolder.empty() ? "." : mapFolder.string());
    }
    std::error_code failed;
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    if (failed) {
        return folders;
    }
    folders.push_back((program.parent_path().parent_path() / "share" / "sectorwalk").string());
    // The repository only for the programs of a build tree: an installed
    // or packaged copy has its own data, and the folder it was built from
    // may hold anything on the machine it runs on, or nothing.
    if (const std::string repository = repositoryOfBuildTree(program.parent_path());
        !repository.empty()) {
        folders.push_back(repository);
    }
    return folders;
}

std::vector<std::string> webViewerFolders() {
    std::error_code failed;
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    if (failed) {
        return {};
    }
    std::vector<std::string> folders = {
        (program.parent_path().parent_path() / "share" / "sectorwalk").string()};
    // A build tree makes its web viewer beside its programs.
    if (!repositoryOfBuildTree(program.parent_path()).empty()) {
        folders.push_back(program.parent_path().string());
    }
    return folders;
}

std::string findDataFile(const std::vector<std::string>& folders, const std::string& relative,
                         std::string& lookedAt) {
    lookedAt.clear();
    for (const std::string& folder : folders) {
        const fs::path path = fs::path(folder) / relative;
        std::error_code failed;
        // With an error code given, a missing folder counts as not found instead of throwing.
        if (fs::is_regular_file(path, failed)) {
            return path.string();
        }
        lookedAt += (lookedAt.empty() ? "" : ", ") + path.string();
    }
    return "";
}

bool findViewerData(const std::vector<std::string>& folders, ViewerData& data,
                    std::vector<std::string>& missing) {
    // Paired with the names below by index, so both arrays must keep the same order.
    std::string* files[] = {&data.vertex_shader, &data.fragment_shader, &data.ball_texture,
                            &data.map_texture};
    const char* names[] = {VERTEX_SHADER, FRAGMENT_SHADER, BALL_TEXTURE, MAP_TEXTURE};
    missing.clear();
    for (std::size_t i = 0; i < 4; ++i) {
        std::string lookedAt;
        *files[i] = findDataFile(folders, names[i], lookedAt);
        // The search goes on after a miss, so one call reports all the missing files.
        if (files[i]->empty()) {
            missing.push_back(std::string("no ") + names[i] + ": looked for " + lookedAt);
        }
    }
    return missing.empty();
}

std::string programBeside(const std::string& name) {
    std::error_code failed;
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    return failed ? "" : (program.parent_path() / name).string();
}
