/*
 * Draws every screenshot row in light and dark twice, each time in a child process of this same
 * program, and checks that both draws agree. renderAll hands each `--worker` process one
 * tab-separated line per picture on its standard input, and renderWork answers each with a "shot"
 * line on its standard output. The first pass writes the PNG and its item list; the second pass
 * writes to ".again" and only its hash is compared. Each run writes a manifest of sizes and
 * hashes. checkAll later reads every manifest with the PNGs and item lists beside them and reports
 * pictures that are missing, flat, duplicated or differ between light and dark.
 */
#include "Runner.h"

#include "Shot.h"
#include "ShotRow.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tessalo::shots {
namespace {

// One stream for all error output, so lines from different places do not interleave through
// separate buffers.
QTextStream& err() {
  static QTextStream stream(stderr);
  return stream;
}

const QString light = QStringLiteral("light");
const QString dark = QStringLiteral("dark");

// The light picture carries the bare row name, so a row's light picture and the row share a name,
// which checkAll relies on.
QString pictureName(const QString& row, const QString& appearance) {
  return appearance == dark ? row + QStringLiteral("-dark") : row;
}

// A picture that takes longer than this has a row waiting for something that never comes.
constexpr qint64 pictureLimitMs = 120'000;

// One picture to draw in one pass; the pass decides where the worker writes it.
struct Job {
  int pass = 1;
  QString row;
  QString appearance;
  QString picture() const { return pictureName(row, appearance); }
};

// A worker's answer for one picture: `error` is empty on success, and `hash` is the hex SHA-256 of
// the PNG bytes.
struct Drawn {
  QSize size;
  QByteArray hash;
  QString error;
  qint64 ms = 0;  // from the request to the answer
};

// `job` is the picture the process is drawing now, if any. `pending` holds output that does not
// yet end in a newline. `gone` is set once the process has ended or failed to start, so it is
// never fed again.
struct Worker {
  QProcess* process = nullptr;
  std::optional<Job> job;
  QElapsedTimer since;
  QByteArray pending;
  bool started = false;
  bool gone = false;
};

// QSaveFile replaces the file only on commit, so a failed or partial write leaves the earlier file
// untouched.
bool write(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// An error message must not contain the tabs or newlines of the worker protocol, or the parent
// would split it wrongly.
QString oneLine(QString text) { return text.replace(u'\n', u' ').replace(u'\t', u' ').trimmed(); }

}  // namespace

// Returns 2 when no row matches `files`, 1 when a folder or the manifest cannot be written, a
// worker cannot start or any picture failed, and 0 otherwise.
int renderAll(const QString& given, const QStringList& files, int jobs) {
  // The processes' home folders lie inside it, and a home folder is a whole path.
  const QString folder = QDir(given).absolutePath();
  QElapsedTimer clock;
  clock.start();
  QList<Job> first;
  QSet<QString> rowNames;
  for (const auto& row : rows()) {
    if (!files.isEmpty() && !files.contains(row.file)) continue;
    rowNames.insert(row.name());
    for (const QString& appearance : {light, dark}) first.append({1, row.name(), appearance});
  }
  if (first.isEmpty()) {
    err() << "no rows in " << (files.isEmpty() ? QStringLiteral("any file") : files.join(u' ')) << Qt::endl;
    return 2;
  }
  QList<Job> second;
  // The second pass runs in reverse order, so the picture drawn first in the first pass is drawn
  // last in the second.
  for (auto job = first.crbegin(); job != first.crend(); ++job) second.append({2, job->row, job->appearance});
  // ".items" holds item lists, ".again" holds second-pass PNGs, ".manifests" holds one TSV per
  // run, and ".homes" holds each picture's throwaway home folder.
  for (const char* sub : {"", "/.items", "/.again", "/.manifests", "/.homes"}) {
    if (!QDir().mkpath(folder + QLatin1String(sub))) {
      err() << folder << sub << ": the folder could not be made" << Qt::endl;
      return 1;
    }
  }

  // Keyed by pass, then by picture name. `done` counts both maps, so each job must be recorded
  // exactly once.
  std::map<int, QHash<QString, Drawn>> drawn;
  qsizetype nextFirst = 0, nextSecond = 0;
  std::vector<std::unique_ptr<Worker>> workers;
  QEventLoop loop;
  const auto done = [&] { return drawn[1].size() + drawn[2].size() == first.size() + second.size(); };
  // The second pass waits for the first: both draw a picture in the same home folder, so that
  // what shows its path is the same.
  const auto nextJob = [&]() -> std::optional<Job> {
    if (nextFirst < first.size()) return first[nextFirst++];
    if (drawn[1].size() < first.size()) return std::nullopt;
    if (nextSecond < second.size()) return second[nextSecond++];
    return std::nullopt;
  };
  // A worker gets a job only when it is idle, has started and is still alive. With nothing left to
  // give now, it stays idle until feedAll runs after the next answer.
  const auto feed = [&](Worker& worker) {
    if (worker.job || !worker.started || worker.gone) return;
    worker.job = nextJob();
    if (!worker.job) return;
    worker.since.start();
    worker.process->write(QStringLiteral("%1\t%2\t%3\n")
                              .arg(worker.job->pass)
                              .arg(worker.job->row, worker.job->appearance)
                              .toUtf8());
  };
  const auto feedAll = [&] {
    for (auto& worker : workers) feed(*worker);
  };
  // Quitting the loop as soon as the last answer arrives leaves idle workers running, and the
  // shutdown below closes them.
  const auto record = [&](const Job& job, Drawn result) {
    drawn[job.pass].insert(job.picture(), std::move(result));
    if (done()) loop.quit();
  };

  // A std::function rather than a plain lambda, because the finished handler calls spawn again to
  // replace a dead worker.
  std::function<void()> spawn = [&] {
    auto worker = std::make_unique<Worker>();
    Worker* self = worker.get();
    // The process is parented to the loop, so it is deleted with the loop even after its Worker is
    // replaced.
    self->process = new QProcess(&loop);
    self->process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(self->process, &QProcess::started, &loop, [&, self] {
      self->started = true;
      feed(*self);
    });
    QObject::connect(self->process, &QProcess::readyReadStandardOutput, &loop, [&, self] {
      self->pending += self->process->readAllStandardOutput();
      // Output may arrive in pieces or several lines at once, so only complete lines are taken
      // from `pending`.
      for (qsizetype end; (end = self->pending.indexOf('\n')) >= 0;) {
        const QString line = QString::fromUtf8(self->pending.left(end));
        self->pending.remove(0, end + 1);
        const QStringList fields = line.split(u'\t');
        // Other output lines are ignored. An answer goes to the job the worker holds, whatever
        // picture name the line carries.
        if (fields.size() != 7 || fields[0] != QLatin1String("shot") || !self->job) continue;
        const Job job = *self->job;
        self->job.reset();
        record(job,
               {QSize(fields[3].toInt(), fields[4].toInt()), fields[5].toLatin1(), fields[6], self->since.elapsed()});
      }
      feedAll();
    });
    // A worker that dies while drawing has that picture recorded as an error, so `done` can still
    // be reached.
    QObject::connect(self->process, &QProcess::finished, &loop, [&, self](int code, QProcess::ExitStatus status) {
      self->gone = true;
      if (self->job) {
        const Job job = *self->job;
        self->job.reset();
        record(job, {{}, {}, status == QProcess::CrashExit
                                 ? QStringLiteral("the process drawing it crashed")
                                 : QStringLiteral("the process drawing it ended with %1").arg(code)});
      }
      // The picture it held is given up; the others go on in a fresh process.
      if (!done()) spawn();
    });
    // Only a failure to start stops the whole run. Crashes arrive through `finished` and are
    // replaced.
    QObject::connect(self->process, &QProcess::errorOccurred, &loop, [&, self](QProcess::ProcessError error) {
      if (error != QProcess::FailedToStart) return;
      self->gone = true;
      err() << "a process to draw with could not be started: " << self->process->errorString() << Qt::endl;
      loop.exit(1);
    });
    self->process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--worker"), folder});
    workers.push_back(std::move(worker));
  };

  // No more workers than first-pass pictures: for example, 8 jobs over 3 rows (6 pictures) start 6
  // workers.
  jobs = std::clamp(jobs, 1, int(first.size()));
  for (int i = 0; i < jobs; ++i) spawn();
  // Once a second, any worker busy past pictureLimitMs is killed. Its `finished` handler then
  // records the error and starts a replacement.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
    for (auto& worker : workers) {
      if (worker->job && worker->since.elapsed() > pictureLimitMs) worker->process->kill();
    }
  });
  watch.start(1000);
  if (!done() && loop.exec() != 0) return 1;
  watch.stop();
  // Handlers are disconnected first, so a worker ending here does not start a new one. Closing its
  // input ends renderWork's read loop, and the worker gets ten seconds to exit before it is
  // killed.
  for (auto& worker : workers) {
    if (worker->gone) continue;
    QObject::disconnect(worker->process, nullptr, &loop, nullptr);
    worker->process->closeWriteChannel();
    if (!worker->process->waitForFinished(10'000)) worker->process->kill();
  }

  // Only pictures whose first draw succeeded go into the manifest, including those drawn
  // differently the second time.
  QString manifest;
  int failures = 0;
  for (const Job& job : std::as_const(first)) {
    const QString picture = job.picture();
    const Drawn& once = drawn[1][picture];
    const Drawn& twice = drawn[2][picture];
    const QString again = folder + QStringLiteral("/.again/") + picture + QStringLiteral(".png");
    // The first pass's error is reported first. A second-pass error is marked as such.
    if (!once.error.isEmpty() || !twice.error.isEmpty()) {
      err() << picture << ": " << (once.error.isEmpty() ? twice.error + QStringLiteral(" (the second time)") : once.error)
            << Qt::endl;
      ++failures;
    } else if (once.hash != twice.hash) {
      err() << picture << ": drawn differently the second time (" << again << ")" << Qt::endl;
      ++failures;
    } else {
      // The ".again" copy is kept only when the two draws differ, for comparison with the first.
      QFile::remove(again);
    }
    if (once.error.isEmpty()) {
      manifest += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                      .arg(picture, job.row, job.appearance)
                      .arg(once.size.width())
                      .arg(once.size.height())
                      .arg(QString::fromLatin1(once.hash));
    }
  }
  // One manifest per set of files, "all" when none was given, so separate runs over different
  // files do not overwrite each other.
  const QString group = files.isEmpty() ? QStringLiteral("all") : files.join(u'+');
  if (!write(folder + QStringLiteral("/.manifests/") + group + QStringLiteral(".tsv"), manifest.toUtf8())) {
    err() << group << ".tsv could not be written" << Qt::endl;
    return 1;
  }
  std::printf("%d rows, %d pictures each drawn twice by %d processes in %.1f s; %d failed\n", int(rowNames.size()),
              int(first.size()), jobs, double(clock.elapsed()) / 1000.0, failures);
  // Where the time goes, for a row that waits longer than it needs to.
  std::vector<std::pair<qint64, QString>> slowest;
  for (const auto& [pass, pictures] : drawn) {
    for (auto picture = pictures.cbegin(); picture != pictures.cend(); ++picture) {
      slowest.emplace_back(picture->ms, picture.key());
    }
  }
  // Sorted by time, longest first; pictures of both passes compete, and the top three are printed.
  std::sort(slowest.begin(), slowest.end(), std::greater<>());
  for (std::size_t i = 0; i < std::min<std::size_t>(slowest.size(), 3); ++i) {
    std::printf("  %s: %.1f s\n", qPrintable(slowest[i].second), double(slowest[i].first) / 1000.0);
  }
  return failures == 0 ? 0 : 1;
}

// Answers each input line with exactly one "shot" line and returns when standard input closes.
// Lines without three fields get no answer.
int renderWork(const QString& folder) {
  for (std::string input; std::getline(std::cin, input);) {
    const QStringList fields = QString::fromStdString(input).split(u'\t');
    if (fields.size() != 3) continue;
    const int pass = fields[0].toInt();
    const QString& appearance = fields[2];
    const QString picture = pictureName(fields[1], appearance);
    // The home folder is emptied before and after each draw, so nothing carries over from an
    // earlier picture or pass.
    const QString home = folder + QStringLiteral("/.homes/") + picture;
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    Drawn result;
    if (const ShotRow* row = rowNamed(fields[1]); row == nullptr) {
      result.error = QStringLiteral("there is no such row");
    } else {
      Picture taken;
      {
        Shot shot(*row, appearance, home);
        result.error = shot.open();
        if (result.error.isEmpty()) result.error = shot.render(&taken);
      }
      if (result.error.isEmpty()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        taken.image.save(&buffer, "PNG");
        result.size = taken.image.size();
        // The hash covers the encoded PNG bytes, so both passes must encode identical images to
        // match.
        result.hash = QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex();
        const bool saved =
            pass == 1 ? write(folder + u'/' + picture + QStringLiteral(".png"), png) &&
                            write(folder + QStringLiteral("/.items/") + picture + QStringLiteral(".txt"),
                                  taken.items.toUtf8())
                      : write(folder + QStringLiteral("/.again/") + picture + QStringLiteral(".png"), png);
        if (!saved) result.error = QStringLiteral("the picture could not be written into %1").arg(folder);
      }
    }
    QDir(home).removeRecursively();
    // std::endl flushes, so the parent sees each answer at once while this process waits for its
    // next line.
    std::cout << "shot\t" << picture.toStdString() << '\t' << pass << '\t' << result.size.width() << '\t'
              << result.size.height() << '\t' << result.hash.toStdString() << '\t'
              << oneLine(result.error).toStdString() << std::endl;
  }
  return 0;
}

namespace {

// One manifest line: the row, the appearance, the drawn size and the hash.
struct Entry {
  QString row;
  QString appearance;
  QSize size;
  QByteArray hash;
};

// An image is flat when nearly all of it is one colour: a screen that failed to draw.
bool flat(const QImage& image) {
  // Flat means fewer than one pixel in a thousand differs from the top-left one: in an 800x600
  // image (480,000 pixels), 479 other pixels are flat and 480 are not.
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb first = pixels.pixel(0, 0);
  qint64 other = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) other += line[x] != first;
  }
  return other * 1000 < qint64(pixels.width()) * pixels.height();
}

// An empty list when the file cannot be opened, which the light and dark comparison treats as
// missing.
QStringList itemLines(const QString& folder, const QString& picture) {
  QFile file(folder + QStringLiteral("/.items/") + picture + QStringLiteral(".txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n');
}

}  // namespace

// Returns 1 on any failure and also when no picture was found at all, so an empty folder does not
// pass.
int checkAll(const QString& folder) {
  const QString absolute = QDir(folder).absolutePath();
  // Every manifest; a picture drawn again later (by hand, say) counts once.
  std::map<QString, Entry> pictures;
  const QDir manifests(folder + QStringLiteral("/.manifests"));
  // Sorted oldest first by modification time, so a later manifest's line overrides an older one
  // for the same picture.
  for (const QString& name : manifests.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Time | QDir::Reversed)) {
    QFile file(manifests.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
      const QStringList fields = line.split(u'\t');
      // A row since dropped may linger in an older manifest.
      if (fields.size() != 6 || rowNamed(fields[1]) == nullptr) continue;
      pictures[fields[0]] = {fields[1], fields[2], QSize(fields[3].toInt(), fields[4].toInt()), fields[5].toLatin1()};
    }
  }

  // Every row is expected in both appearances, whatever files the last runs were limited to.
  QStringList failures;
  for (const auto& row : rows()) {
    for (const QString& appearance : {light, dark}) {
      if (!pictures.contains(pictureName(row.name(), appearance))) {
        failures.append(pictureName(row.name(), appearance) + QStringLiteral(": not drawn"));
      }
    }
  }

  // Pictures grouped by hash, to find rows that draw the same image.
  QMultiHash<QByteArray, QString> byHash;
  for (const auto& [picture, entry] : pictures) {
    const QImage image(folder + u'/' + picture + QStringLiteral(".png"));
    if (image.isNull()) {
      failures.append(picture + QStringLiteral(": no PNG"));
    } else if (image.size() != entry.size || entry.size.isEmpty()) {
      failures.append(QStringLiteral("%1: %2x%3, drawn at %4x%5")
                          .arg(picture)
                          .arg(image.width())
                          .arg(image.height())
                          .arg(entry.size.width())
                          .arg(entry.size.height()));
    } else if (flat(image)) {
      failures.append(picture + QStringLiteral(": flat, nothing drawn"));
    }
    byHash.insert(entry.hash, picture);

    // A shot's home folder lies in the folder the shots are written to: a picture that names it
    // comes out differently wherever they are written.
    const QStringList items = itemLines(folder, picture);
    if (const auto named = std::find_if(items.cbegin(), items.cend(),
                                        [&](const QString& item) { return item.contains(absolute); });
        named != items.cend()) {
      failures.append(QStringLiteral("%1: names the folder it was drawn in (\"%2\"); paths read from \"~\"")
                          .arg(picture, *named));
    }

    // Light and dark differ in their colours alone.
    if (entry.appearance != light) continue;
    const QString darkPicture = pictureName(entry.row, dark);
    if (!pictures.contains(darkPicture)) continue;
    const QStringList& lightItems = items;
    const QStringList darkItems = itemLines(folder, darkPicture);
    if (lightItems.isEmpty() || darkItems.isEmpty()) {
      failures.append(picture + QStringLiteral(": the items of light or dark are missing"));
      continue;
    }
    // value() yields an empty string past the end, so lists of different lengths also differ. Only
    // the first differing item is reported.
    for (qsizetype i = 0; i < std::max(lightItems.size(), darkItems.size()); ++i) {
      if (lightItems.value(i) == darkItems.value(i)) continue;
      failures.append(QStringLiteral("%1: light and dark show different things; item %2 is \"%3\" in light, \"%4\" in dark")
                          .arg(picture)
                          .arg(i + 1)
                          .arg(lightItems.value(i), darkItems.value(i)));
      break;
    }
  }

  // No two rows draw the same picture, unless all of them but one say why.
  QSet<QString> alikeAndSaid;
  // In each group of equal pictures, rows with a non-empty `alike` are excused. The group fails
  // only when two or more pictures are unexcused.
  for (const QByteArray& hash : byHash.uniqueKeys()) {
    const QStringList same = byHash.values(hash);
    if (same.size() < 2) continue;
    QStringList unexplained;
    for (const QString& picture : same) {
      const ShotRow* row = rowNamed(pictures[picture].row);
      if (row != nullptr && *row->alike != '\0') {
        alikeAndSaid.insert(row->name());
      } else {
        unexplained.append(picture);
      }
    }
    if (unexplained.size() > 1) {
      QStringList sorted = same;
      sorted.sort();
      failures.append(sorted.join(QStringLiteral(", ")) +
                      QStringLiteral(": the same picture; a row that shows nothing new goes, or says why in `alike`"));
    }
  }
  // A row with an `alike` reason fails when its light picture exists but matches no other picture.
  for (const auto& row : rows()) {
    if (*row.alike != '\0' && !alikeAndSaid.contains(row.name()) && pictures.contains(row.name())) {
      failures.append(row.name() + QStringLiteral(": says why it draws another row's picture, and no other row draws it"));
    }
  }

  failures.sort();
  for (const QString& failure : std::as_const(failures)) err() << failure << Qt::endl;
  err().flush();
  std::printf("%d pictures of %d rows checked; %d failed\n", int(pictures.size()), int(rows().size()),
              int(failures.size()));
  // Failures are sorted so the output is the same from run to run.
  return failures.isEmpty() && !pictures.empty() ? 0 : 1;
}

}  // namespace tessalo::shots
