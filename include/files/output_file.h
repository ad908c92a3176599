// Files the programs write: never half a file, never over one of their
// inputs, and never over what is not a regular file.
//
// A file is written whole under a short temporary name in its folder and
// renamed over the old one, so a failure leaves the old file, or none. A file
// replaced keeps its mode (and its owner and group where the system lets it).
// Only a regular file is replaced: a folder, a device, a FIFO or a socket at
// the path is refused and left as it was, and so is a file that is read-only
// (no write permission bit, or none for this user). A file with other names
// (hard links) is replaced under this name alone: the others keep the old
// text whole, which a write in place could not promise, and a warning says so.
#pragma once

#include <string>
#include <vector>

// What a symbolic link at the path means to a write.
enum class Link {
    WriteThrough, // the file it names is written, beside itself, as text editors save
    Replace,      // the link gives way to the new file and is never written through
};

// Writes `bytes` to `path`. False with "cannot write PATH: REASON". `warning`
// is set when the write succeeded but the user should know something (a hard
// link broken), and cleared otherwise.
bool writeFileAtomically(const std::string& path, const std::string& bytes, Link link,
                         std::string& error, std::string& warning);

// Several files written as writeFileAtomically writes each, all or none:
// every one is written whole before any replaces what its path holds, and
// when a later one cannot be put in place, those already put are undone.
// `warnings` gets each file's warning.
struct FileToWrite {
    std::string path;
    std::string bytes;
};
bool writeFilesAtomically(const std::vector<FileToWrite>& files, Link link, std::string& error,
                          std::vector<std::string>& warnings);

// A path that names one of the program's open streams rather than a file:
// "-" and "/dev/stdout" standard output, "/dev/stderr" standard error,
// "/dev/fd/N" descriptor N. Such a stream is written as it is, where the
// shell left it (after what a file opened with >> holds, into a terminal or a
// pipe), never replaced: following its link to the file behind it and
// renaming over that would lose what the stream held. -1 for any other path.
int streamDescriptor(const std::string& path);

// Why the stream `path` names cannot be written ("cannot write /dev/fd/7: Bad
// file descriptor"); empty when it can, or when `path` names no stream.
std::string streamRefusal(const std::string& path);

// Writes `bytes` to the stream `path` names, all of them. False with
// "cannot write PATH: REASON".
bool writeToStream(const std::string& path, const std::string& bytes, std::string& error);

// Why writeFileAtomically(path, ..., Link::WriteThrough, ...) would refuse
// the path before writing anything, in its words; empty when it would not.
std::string writeRefusal(const std::string& path);

// The input among `inputs` that `output` would overwrite: the same path, or
// another name (a link) of the same file. Empty when there is none.
std::string overwrittenInput(const std::string& output, const std::vector<std::string>& inputs);
