// Who may read a stored file, and which files a message may carry. A file
// is read by its uploader, by those who may read the room it was shared in
// or sent to, by the two sides of a private message that carries it, and a
// profile picture by anyone; a message carries only its sender's uploads.
#pragma once

#include "model.hpp"

#include <vector>

namespace local_service {

// Uploaded as a profile picture, or named by an account as its picture.
bool is_profile_picture(const Model& m, const StoredFile& f);

bool may_read_file(const Model& m, const StoredFile& f, int32_t reader);

// The ids of `msg`'s "file_ids" that name files the sender uploaded, in their order.
std::vector<int32_t> own_files(const Model& m, const json& msg, int32_t sender);

}  // namespace local_service
