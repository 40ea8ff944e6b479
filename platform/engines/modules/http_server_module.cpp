// The HTTP server module: cpp-httplib, and OpenSSL, zlib and Brotli with it, for `preview` alone.

#include "platform/engines/engines.hpp"
#include "platform/engines/httplib/httplib_server.hpp"

extern "C" __attribute__((visibility("default"))) host::HttpServerEngine* toval_http_server_engine(
    int interfaceVersion) {
  return interfaceVersion == host::moduleInterfaceVersion ? &host::httplibServerEngine() : nullptr;
}
