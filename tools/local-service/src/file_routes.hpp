// Files and pictures: a room's shared files, uploads into a room or a
// private conversation (multipart, part "file"), the stored files with their
// thumbnails, public profile photos, link previews with their pictures, the
// emoji catalogue and the servers for calls.
#pragma once

#include "routes.hpp"

namespace local_service {

void add_file_routes(Router& router);

}  // namespace local_service
