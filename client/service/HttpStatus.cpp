/*
 * Turns an HTTP status code into display text: the number, a space and its standard reason phrase,
 * or the number alone when the code is not in the table.
 */
#include "HttpStatus.h"

#include <QHash>

namespace tessalo {

QString httpStatusText(int status) {
  // Built once on the first call; the phrases are string literals, so the stored pointers stay
  // valid.
  static const QHash<int, const char*> reasons{
      {400, "Bad Request"},           {401, "Unauthorized"},         {402, "Payment Required"},
      {403, "Forbidden"},             {404, "Not Found"},            {405, "Method Not Allowed"},
      {406, "Not Acceptable"},        {408, "Request Timeout"},      {409, "Conflict"},
      {410, "Gone"},                  {411, "Length Required"},      {412, "Precondition Failed"},
      {413, "Content Too Large"},     {414, "URI Too Long"},         {415, "Unsupported Media Type"},
      {421, "Misdirected Request"},   {422, "Unprocessable Content"},
      {423, "Locked"},                {425, "Too Early"},            {426, "Upgrade Required"},
      {428, "Precondition Required"}, {429, "Too Many Requests"},    {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"}, {501, "Not Implemented"},      {502, "Bad Gateway"},
      {503, "Service Unavailable"},   {504, "Gateway Timeout"},      {505, "HTTP Version Not Supported"},
      {507, "Insufficient Storage"},  {508, "Loop Detected"},        {511, "Network Authentication Required"},
      {200, "OK"},                    {201, "Created"},              {202, "Accepted"},
      {204, "No Content"},            {301, "Moved Permanently"},    {302, "Found"},
      {303, "See Other"},             {304, "Not Modified"},         {307, "Temporary Redirect"},
      {308, "Permanent Redirect"}};
  const auto reason = reasons.constFind(status);
  // For example, 404 gives "404 Not Found", while 418 gives just "418".
  if (reason == reasons.cend()) return QString::number(status);
  return QString::number(status) + u' ' + QLatin1String(*reason);
}

}  // namespace tessalo
