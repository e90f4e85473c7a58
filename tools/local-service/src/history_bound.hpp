// A room keeps its latest lines only, up to Model::history_limit: the older
// ones go with what was kept beside them (their files' links, reactions and
// pins), so a busy room cannot grow the service without end.
#pragma once

#include "model.hpp"

namespace local_service {

void keep_history_bound(Model& m, Room& r);

}  // namespace local_service
