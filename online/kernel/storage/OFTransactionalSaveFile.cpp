/*
 * Maps a plain file name to its path in the documents folder, passing core::documentPath's refusal
 * on as nullopt.
 */
#include "online/kernel/storage/OFTransactionalSaveFile.h"

#include "platform/core/Documents.h"

std::optional<std::string> OFTransactionalSaveFile::getSavePathForFile(const std::string& fileName) {
    std::string path;
    if (!core::documentPath(fileName, &path)) return std::nullopt;
    return path;
}
