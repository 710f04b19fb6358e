/*
 * Chooses between two languages for a text with libexttextcat. fingerprint maps a base code to a
 * .lm file in the folder. classifier writes a temporary configuration naming the pair's files and
 * caches one handle per ordered pair. candidates runs the text through that handle and reads the
 * bracketed names out of the answer. Cached classifiers, failed ones included, live as long as the
 * recogniser.
 */
#include "LanguageRecognizer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <textcat.h>

namespace tessalo {

struct FingerprintRecognizer::Classifier {
  void* handle = nullptr;
  // Held through shared_ptr in classifiers_, so textcat_Done runs once, when the last owner goes.
  ~Classifier() {
    if (handle) textcat_Done(handle);
  }
};

LanguageRecognizer& LanguageRecognizer::system() {
  // Made on first call with the default folder and kept until the process ends.
  static FingerprintRecognizer recognizer;
  return recognizer;
}

FingerprintRecognizer::FingerprintRecognizer(QString folder) : folder_(std::move(folder)) {}

FingerprintRecognizer::~FingerprintRecognizer() = default;

QString FingerprintRecognizer::fingerprint(const QString& language) const {
  // A code becomes part of a file name: only letters are taken.
  static const QRegularExpression letters(QRegularExpression::anchoredPattern(QStringLiteral("[a-z]{2,3}")));
  // Anchored: "en" passes, while "EN", "en-US" and "e" give no file.
  if (!letters.match(language).hasMatch()) return {};
  const QDir folder(folder_);
  if (folder.exists(language + QStringLiteral(".lm"))) return folder.filePath(language + QStringLiteral(".lm"));
  const QStringList variants = folder.entryList({language + QStringLiteral("-*.lm")}, QDir::Files, QDir::Name);
  // The first by name: "zh" with zh-Hans.lm and zh-Hant.lm takes zh-Hans.lm.
  return variants.isEmpty() ? QString() : folder.filePath(variants.first());
}

FingerprintRecognizer::Classifier* FingerprintRecognizer::classifier(const QString& first, const QString& second) {
  // Ordered: (en, fr) and (fr, en) get separate classifiers.
  const QString key = first + u'|' + second;
  if (const auto found = classifiers_.constFind(key); found != classifiers_.constEnd()) return found->get();
  std::shared_ptr<Classifier> made;
  const QString a = fingerprint(first);
  const QString b = fingerprint(second);
  QTemporaryFile configuration;
  if (!a.isEmpty() && !b.isEmpty() && configuration.open()) {
    // Each line: a fingerprint file and the name the classifier answers with.
    QByteArray lines = QFile::encodeName(a) + '\t' + first.toLatin1() + '\n';
    if (second != first) lines += QFile::encodeName(b) + '\t' + second.toLatin1() + '\n';
    configuration.write(lines);
    configuration.flush();
    made = std::make_shared<Classifier>();
    made->handle = special_textcat_Init(QFile::encodeName(configuration.fileName()).constData(), "");
    if (!made->handle) made.reset();
  }
  // A null entry is cached too, so a pair without fingerprints is not tried again.
  classifiers_.insert(key, made);
  return made.get();
}

QStringList FingerprintRecognizer::candidates(const QString& text, const QString& first, const QString& second) {
  Classifier* const found = classifier(first, second);
  if (!found) return {};
  const QByteArray bytes = text.toUtf8();
  const QString answer = QString::fromLatin1(textcat_Classify(found->handle, bytes.constData(), bytes.size()));
  // "[fr][en]" for two candidates; "UNKNOWN" or "SHORT" for none.
  QStringList names;
  static const QRegularExpression bracketed(QStringLiteral("\\[([^\\]]*)\\]"));
  // Each bracket's contents, in order: "[fr][en]" gives fr, en, and "UNKNOWN" gives none.
  for (auto match = bracketed.globalMatch(answer); match.hasNext();) names.append(match.next().captured(1));
  return names;
}

}  // namespace tessalo
