// A stand-in for the desktop's file chooser portal, for walks on a private session bus: it owns
// org.freedesktop.portal.Desktop and answers FileChooser.OpenFile and SaveFile through the
// Request's Response signal, as a desktop does once the user has chosen.
//   tessalo-portal-standin --answers FILE --log FILE
// The answer is read from the answers file at each question: its first line is the path chosen,
// and an empty file (or "cancel") cancels. Each question is logged as one JSON line with the
// method, the parent window, the title and the options that tell where and what was offered.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

// The glob patterns of the filters option, a(sa(us)), as "Name: *.a *.b".
QJsonArray filtersOf(const QVariant& value) {
  QJsonArray out;
  if (!value.canConvert<QDBusArgument>()) return out;
  const QDBusArgument argument = value.value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    QString name;
    QStringList patterns;
    argument.beginStructure();
    argument >> name;
    argument.beginArray();
    while (!argument.atEnd()) {
      uint type = 0;
      QString pattern;
      argument.beginStructure();
      argument >> type >> pattern;
      argument.endStructure();
      patterns.append(pattern);
    }
    argument.endArray();
    argument.endStructure();
    out.append(name + QStringLiteral(": ") + patterns.join(u' '));
  }
  argument.endArray();
  return out;
}

QString pathOf(const QVariant& value) {
  QByteArray bytes = value.toByteArray();
  if (bytes.endsWith('\0')) bytes.chop(1);
  return QString::fromUtf8(bytes);
}

class FileChooser : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

 public:
  FileChooser(QString answers, QString log) : answers_(std::move(answers)), log_(std::move(log)) {}

 public slots:
  QDBusObjectPath OpenFile(const QString& parent, const QString& title, const QVariantMap& options,
                           const QDBusMessage& message) {
    return answer(QStringLiteral("OpenFile"), parent, title, options, message);
  }
  QDBusObjectPath SaveFile(const QString& parent, const QString& title, const QVariantMap& options,
                           const QDBusMessage& message) {
    return answer(QStringLiteral("SaveFile"), parent, title, options, message);
  }

 private:
  QDBusObjectPath answer(const QString& method, const QString& parent, const QString& title,
                         const QVariantMap& options, const QDBusMessage& message) {
    QString sender = message.service().mid(1);
    sender.replace(u'.', u'_');
    const QString token = options.value(QStringLiteral("handle_token"), QStringLiteral("t%1").arg(++count_)).toString();
    const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);

    QJsonObject entry{{QStringLiteral("method"), method},
                      {QStringLiteral("parent"), parent},
                      {QStringLiteral("title"), title},
                      {QStringLiteral("accept_label"), options.value(QStringLiteral("accept_label")).toString()},
                      {QStringLiteral("current_name"), options.value(QStringLiteral("current_name")).toString()},
                      {QStringLiteral("current_folder"), pathOf(options.value(QStringLiteral("current_folder")))},
                      {QStringLiteral("modal"), options.value(QStringLiteral("modal")).toBool()},
                      {QStringLiteral("filters"), filtersOf(options.value(QStringLiteral("filters")))}};
    QFile log(log_);
    if (log.open(QIODevice::Append)) log.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');

    QString chosen;
    QFile file(answers_);
    if (file.open(QIODevice::ReadOnly)) chosen = QString::fromUtf8(file.readLine()).trimmed();
    const bool cancelled = chosen.isEmpty() || chosen == u"cancel";
    // The answer follows the reply, as a person's choice would.
    QTimer::singleShot(100, this, [handle, chosen, cancelled] {
      QDBusMessage response = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
      QVariantMap results;
      if (!cancelled) results.insert(QStringLiteral("uris"), QStringList{QUrl::fromLocalFile(chosen).toString()});
      response << uint(cancelled ? 1 : 0) << results;
      QDBusConnection::sessionBus().send(response);
    });
    return QDBusObjectPath(handle);
  }

  QString answers_;
  QString log_;
  int count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const auto option = [&](const QString& name) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
  };
  const QString answers = option(QStringLiteral("--answers"));
  const QString log = option(QStringLiteral("--log"));
  if (answers.isEmpty() || log.isEmpty()) {
    std::fputs("usage: tessalo-portal-standin --answers FILE --log FILE\n", stderr);
    return 2;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  FileChooser chooser(answers, log);
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &chooser,
                          QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
    std::fprintf(stderr, "the portal's name could not be taken: %s\n", qPrintable(bus.lastError().message()));
    return 1;
  }
  std::puts("Serving org.freedesktop.portal.Desktop");
  std::fflush(stdout);
  return app.exec();
}

#include "main.moc"
