#pragma once
// Plain helper functions of the wrapper's utility area, shared by the modules, the game and the
// service client.
#include <cstdint>
#include <optional>
#include <string>

extern "C" {

// 0x01000000 (1.0.0).
uint32_t OV_utilGetVersion(void);
// printf-style into a 4,096-byte buffer (longer output is cut, at a character boundary) and
// written to the log as one line.
void OV_utilLogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// kind 1: starts the analytics session with the key, stores 1 in *handle and answers 0; any
// other kind answers -16 and does nothing.
int32_t OV_utilAnalyticsStart(int32_t* handle, const char* applicationKey, int32_t kind);
// The device's hardware address as "xx:xx:xx:xx:xx:xx" (lower-case hex; the empty text when the
// device has none). 0; -9 without a buffer; -18 when the text and its zero do not fit (the buffer
// is then untouched).
int32_t OV_utilGetMacAddress(char* buffer, int32_t size);
// Replaces each space by "%20" in place; the caller's storage must hold the longer text. A result
// longer than 127 characters leaves the text unchanged.
void OV_utilEncodeSpaces(char* text);
}

// Path bases of the resolvers.
enum OVPathBase : int { kOVPathHome = 0, kOVPathBundle = 1, kOVPathDocuments = 2 };

// A resource of the bundle, looked up by its file name in the bundle's top folder and then in the
// preferred localization's "<language>.lproj" folder; with `fallback`, then in the English one.
std::optional<std::string> OV_utilLocalizedResourcePath(const std::optional<std::string>& name, bool fallback);
// The data folder (the application's home) or its "Documents" folder joined with `path`; with
// `mustExist`, nullopt when nothing is there.
std::optional<std::string> OV_utilHomePath(const std::optional<std::string>& path, bool mustExist);
std::optional<std::string> OV_utilDocumentsPath(const std::optional<std::string>& path, bool mustExist);
// An absolute path comes back unchanged; otherwise the path under `base` (OVPathBase), only when
// something exists there.
std::optional<std::string> OV_utilResolvePathIfExists(const std::optional<std::string>& path, int base);
// The same without the existence check (and for the bundle only the preferred localization).
std::optional<std::string> OV_utilResolvePath(const std::optional<std::string>& path, int base);

namespace utilities {

// A text entry of the bundle's "Info.plist" (for example "CFBundleIdentifier", "CFBundleVersion").
std::optional<std::string> bundleInfoString(const std::string& key);

}  // namespace utilities
