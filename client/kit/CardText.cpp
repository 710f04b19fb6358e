/*
 * Chooses a card's question and answer text by note type and turns text into StyledText. Cloze
 * cards are rendered by the engine's clozeRender for the card's ordinal. For styled text, the
 * engine's emphasize splits the text into bold and plain runs, and one Escaper writes every run in
 * order, wrapping bold runs in a coloured <b>.
 */
#include "CardText.h"

#include <tessalo/engine.h>

#include <limits>

namespace tessalo {
namespace {

const QString kPictureCard = QStringLiteral("image_occlusion");
const QString kClozeCard = QStringLiteral("cloze");

// A card whose ordinal does not fit the engine's cloze number shows no deletion rather than
// another card's.
std::uint16_t clozeOrdinal(qint64 ordinal) {
  // An ordinal of -1 or 70000 becomes 0 instead of wrapping into another cloze number.
  if (ordinal < 0 || ordinal > std::numeric_limits<std::uint16_t>::max()) return 0;
  return static_cast<std::uint16_t>(ordinal);
}

ClozeText renderCloze(const wire::Card& card) {
  return clozeRender(card.text.value_or(QString()).toStdString(), clozeOrdinal(card.ordinal));
}

// Escapes runs one after another; a space after a space (or at the start of a line) would be
// folded away by StyledText, so it is written as a no-break space.
class Escaper {
 public:
  explicit Escaper(QString& out) : out_(out) {}

  void append(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      const bool space = c == u' ' || c == u'\t';
      switch (c.unicode()) {
        case u'<': out_ += QLatin1String("&lt;"); break;
        case u'>': out_ += QLatin1String("&gt;"); break;
        case u'&': out_ += QLatin1String("&amp;"); break;
        case u'"': out_ += QLatin1String("&quot;"); break;
        case u'\r':
          // In a CRLF pair the '\r' is skipped and the '\n' writes the break, so the pair gives
          // one <br>; a lone '\r' falls through and breaks the line itself.
          if (i + 1 < text.size() && text[i + 1] == u'\n') continue;
          [[fallthrough]];
        case u'\n':
          out_ += QLatin1String("<br>");
          folding_ = true;
          // Skips the update below, so folding_ stays true and a space starting the next line
          // becomes a no-break space.
          continue;
        default:
          if (space) {
            // A tab is written as a space too. For example, "a  b" becomes "a &#160;b".
            out_ += folding_ ? QStringLiteral("&#160;") : QStringLiteral(" ");
          } else {
            out_ += c;
          }
      }
      folding_ = space;
    }
  }

 private:
  QString& out_;
  // Starts true so a space at the very start is written as a no-break space.
  bool folding_ = true;
};

}  // namespace

std::optional<QString> markedQuestion(const wire::Card& card) {
  if (card.note_type == kPictureCard) return std::nullopt;
  if (card.note_type == kClozeCard) return QString::fromStdString(renderCloze(card).question);
  return card.front;
}

QString markedAnswer(const wire::Card& card) {
  if (card.note_type == kPictureCard) return card.extra.value_or(QString());
  if (card.note_type == kClozeCard) {
    const QString answer = QString::fromStdString(renderCloze(card).answer);
    const QString extra = card.extra.value_or(QString());
    // An empty part is dropped with its separator, so a cloze with no extra gives the answer
    // alone, without a trailing blank line.
    if (answer.isEmpty()) return extra;
    if (extra.isEmpty()) return answer;
    return answer + QStringLiteral("\n\n") + extra;
  }
  return card.back.value_or(QString());
}

namespace CardText {

QString styled(const QString& text, const std::optional<QString>& key, QStringView boldColor) {
  std::optional<std::string> engineKey;
  if (key) engineKey = key->toStdString();
  const auto runs = emphasize(text.toStdString(), engineKey);
  QString out;
  out.reserve(text.size() + 48);
  // One Escaper spans all runs, so a space ending one run and a space starting the next still get
  // the no-break form.
  Escaper escaper(out);
  for (const auto& run : runs) {
    const QString piece = QString::fromStdString(run.text);
    if (!run.bold) {
      escaper.append(piece);
      continue;
    }
    out += QLatin1String("<b><font color=\"");
    // The colour goes through the same escaping, so a quote in it cannot end the attribute.
    out += escaped(boldColor);
    out += QLatin1String("\">");
    escaper.append(piece);
    out += QLatin1String("</font></b>");
  }
  return out;
}

QString escaped(QStringView text) {
  QString out;
  out.reserve(text.size());
  Escaper(out).append(text);
  return out;
}

}  // namespace CardText
}  // namespace tessalo
