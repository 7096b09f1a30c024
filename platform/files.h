// Files that sysops bring over from DOS: names in any case, text with carriage returns
// and an end-of-file mark.
#pragma once
#include <string>

// The path of `name` inside `dir`: the exact name when it exists, else the first entry
// whose name matches ignoring case, else the exact name (so that the caller's open fails
// with the name it asked for). `dir` may be empty (the current directory) and may end in
// "/" or not.
std::string FindFileNoCase(const std::string& dir, const std::string& name);
// Splits a path into directory and name, then looks the name up as above.
std::string FindPathNoCase(const std::string& path);
// Reads a text file as text: carriage returns are dropped and a Ctrl-Z ends the file.
// Returns false when the file cannot be opened.
bool ReadTextFile(const std::string& path, std::string& text);

// In a game directory shared by a group (its set-group-ID bit set, as the package makes
// the system's town), the files and folders this program makes must stay writable by the
// group, so that the users of every node in it can go on writing them: the group's bits
// are taken out of the umask. Elsewhere the umask stays as the user set it.
void ShareNewFilesWithTownGroup(const std::string& dir);
