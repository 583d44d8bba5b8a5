#pragma once
// The program's folders. GRULKBAND_BUNDLE names the (read-only) bundle folder, by default the
// "bundle" folder beside the program; GRULKBAND_DATA names the data folder, by default
// $XDG_DATA_HOME/grulkband or ~/.local/share/grulkband. Documents is the data folder's
// "Documents" sub-folder. They are read from the environment at each call, so tests can
// point them at temporary folders. The data folder and Documents are made owner-only (0700)
// when they are missing.
#include <filesystem>
#include <optional>
#include <string>

namespace foundation::paths {

std::filesystem::path bundleDir();
std::filesystem::path dataDir();       // created when missing
std::filesystem::path documentsDir();  // created when missing

// Puts the data folder in order at a start: the temporary files of writes a kill cut short go
// from the data folder and Documents, and the folders and files the program keeps there (the data
// folder, Documents, Documents/MoreGames and the files directly in them) are made the owner's
// alone, as older versions did not always leave them.
void tidyDataFolder();

// A file in Documents. The name must be a single path component (files::isSafeFileName);
// nullopt otherwise, with a log line.
std::optional<std::filesystem::path> documentPath(const std::string& fileName);

// Looks a resource up in the bundle (or in `subdir` of it) by name and type, the way the
// platform does: "name" + "." + type; with an empty type, `name` is taken as the whole file name.
// nullopt when there is no such file or the name is not a plain file name.
std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type,
                                                     const std::string& subdir = "");
// Same as pathForResource(fileName, "") — the name carries its extension.
std::optional<std::filesystem::path> resource(const std::string& fileName);

}  // namespace foundation::paths
