// Files the tools write: never half a file, and never over one of their inputs.
#pragma once

#include <string>
#include <vector>

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path`, so a failure leaves the old file, or none. A file replaced keeps its
// mode. False with the reason.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// The input among `inputs` that `output` would overwrite: the same path, or
// another name (a link) of the same file. Empty when there is none.
std::string overwrittenInput(const std::string& output, const std::vector<std::string>& inputs);
