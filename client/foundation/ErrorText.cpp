#include "ErrorText.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tessalo {

QString causeOf(const QString& sentence) {
  QString text = sentence.trimmed();
  if (text.endsWith(u'.') && !text.endsWith(QStringLiteral("..."))) text.chop(1);
  static const QRegularExpression wrapper(QStringLiteral(R"(^The [^()]+ could not be read \((.+)\)$)"));
  const QRegularExpressionMatch match = wrapper.match(text);
  return match.hasMatch() ? match.captured(1) : text;
}

QString fileFailure(const QString& path, const QString& verb, const QString& systemReason) {
  const QFileInfo file(path);
  QString reason = file.isDir() ? QStringLiteral("it is a folder") : systemReason.trimmed();
  // The system's phrases are capitalised as if they stood alone; here they follow an opening.
  if (reason.size() > 1 && reason[0].isUpper() && reason[1].isLower()) reason[0] = reason[0].toLower();
  if (reason.endsWith(u'.')) reason.chop(1);
  const QString opening = QStringLiteral("The file %1 could not be %2").arg(file.fileName(), verb);
  return reason.isEmpty() ? opening + u'.' : opening + QStringLiteral(" (") + reason + QStringLiteral(").");
}

}  // namespace tessalo
