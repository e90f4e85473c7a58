// Builds the model from a seed: the sample accounts (with their passwords,
// which are hashed on load and never kept), rooms, lines, private messages
// and contacts. Every fault in a seed is a clear error text, never a throw.
#pragma once

#include "model.hpp"
#include "result.hpp"

#include <string>

namespace local_service {

Result<Model> model_from_seed(const json& seed, int hash_iterations);
Result<Model> model_from_seed_text(const std::string& text, int hash_iterations);
Result<Model> load_seed_file(const std::string& path, int hash_iterations);

}  // namespace local_service
