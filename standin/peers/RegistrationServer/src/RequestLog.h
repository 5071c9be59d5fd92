#pragma once
// Every request the server received, appended to its log in the runtime folder as a block:
//   request
//   method POST
//   path /1
//   header Name: value        (one line per field, in arrival order)
//   body HEX
//   parameter HEX             (each <base64> parameter of an XML-RPC call, decoded)
//   end
// Bytes are hexadecimal so any request reads back exactly.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace registration_server {

struct HttpRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// Standard Base64, white space ignored; nullopt for any other character or bad padding.
std::optional<std::string> DecodeBase64(std::string_view text);
// The texts of the <base64> elements of an XML-RPC call, in order.
std::vector<std::string> Base64Parameters(const std::string& body);

class RequestLog {
public:
    explicit RequestLog(std::filesystem::path file);
    void Record(const HttpRequest& request);
    const std::filesystem::path& file() const { return m_file; }

private:
    std::mutex m_mutex;
    std::filesystem::path m_file;
};

}
