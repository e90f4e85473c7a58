// Reading a multipart/form-data body into its parts. Only what uploads
// need: each part's field name, file name, content type and bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace local_service {

struct FormPart {
    std::string name;
    std::string filename;
    std::string content_type;
    std::string data;
};

// None when the content type names no boundary or the body is not a
// well-formed multipart body.
std::optional<std::vector<FormPart>> parse_multipart(const std::string& content_type, const std::string& body);

// The part with this field name, or none.
const FormPart* find_part(const std::vector<FormPart>& parts, const std::string& name);

}  // namespace local_service
