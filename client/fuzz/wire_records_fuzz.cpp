// Replies of the web service are outside bytes. The first byte picks which reply record the rest
// is decoded as.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <exception>

#include "foundation/JsonCoding.h"
#include "service/Server.h"

namespace {

using namespace tessalo;

template <class Record>
void decode(const QByteArray& body) {
  try {
    (void)json::decode<Record>(body);
  } catch (const std::exception&) {
    // Undecodable replies are refused with an error; only a crash is a finding.
  }
}

using Decoder = void (*)(const QByteArray&);

constexpr Decoder decoders[] = {
    decode<Server::Collection>,  decode<Server::SyncResponse>, decode<Server::Pairing>,
    decode<Server::SignUpStart>, decode<Server::MediaUploadResult>, decode<Server::ImportRecord>,
    decode<Server::ImportsInfo>, decode<wire::AccountInfo>,  decode<Server::UploadResult>,
    decode<Server::Credentials>, decode<Server::Card>,          decode<Server::Config>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray body(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
  decoders[data[0] % std::size(decoders)](body);
  return 0;
}
