// The base of the client's exceptions: each carries the complete sentence a screen shows unchanged.
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace tessalo {

class DescribedError : public std::exception {
 public:
  explicit DescribedError(QString description)
      : description_(std::move(description)), utf8_(description_.toUtf8()) {}

  const QString& description() const noexcept { return description_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString description_;
  QByteArray utf8_;
};

// A reply or stored document that does not have the shape of its record.
class DecodeError : public DescribedError {
 public:
  using DescribedError::DescribedError;
};

// A value that JSON cannot carry (a number that is not finite).
class EncodeError : public DescribedError {
 public:
  using DescribedError::DescribedError;
};

// No reply arrived: refused or dropped connection, time-out, TLS failure.
class NetworkError : public DescribedError {
 public:
  using DescribedError::DescribedError;
};

// A local file could not be written or moved into place.
class FileError : public DescribedError {
 public:
  using DescribedError::DescribedError;
};

}  // namespace tessalo
