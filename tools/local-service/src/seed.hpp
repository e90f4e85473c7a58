// Builds the model from a seed: the sample accounts (with their passwords,
// which are hashed on load and never kept), rooms, lines, private messages
// and contacts. Every fault in a seed is a clear error text, never a throw.
#pragma once

#include "model.hpp"
#include "result.hpp"

#include <string>

namespace local_service {

// `folder`: where the seed's files are found by relative path (its own
// folder for a seed file; the working folder when empty).
Result<Model> model_from_seed(const json& seed, int hash_iterations, const std::string& folder = "");
Result<Model> model_from_seed_text(const std::string& text, int hash_iterations, const std::string& folder = "");
Result<Model> load_seed_file(const std::string& path, int hash_iterations);

}  // namespace local_service
