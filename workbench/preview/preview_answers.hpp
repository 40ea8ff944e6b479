#pragma once

// The shapes of the site's answers (a line of text, a JSON value on one line, a JSON error) and
// of the changes' bodies. Defined with the routes, in preview_site.cpp.

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/engines/http_server.hpp"

namespace host::preview_answers {

HttpResponse text(int status, std::string message);
HttpResponse json(const nlohmann::ordered_json& value, int status = 200);
HttpResponse jsonError(int status, const std::string& message);

// A change's body as JSON; a discarded value (is_discarded()) when it is not JSON.
nlohmann::ordered_json changeBody(const HttpRequest& request);

}  // namespace host::preview_answers
