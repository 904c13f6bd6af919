#pragma once
// Where the kernel saves its files: inside the application's documents
// folder (core::documentsDirectory()). Writes go through
// core::writeFileAtomically (OFBinaryFileSink does).
// Any thread.
#include <optional>
#include <string>

namespace OFTransactionalSaveFile {

// The path of `fileName` inside the documents folder; nullopt for a name
// that is not a plain file name (empty, ".", "..", a '/' or a NUL byte).
std::optional<std::string> getSavePathForFile(const std::string& fileName);

}  // namespace OFTransactionalSaveFile
