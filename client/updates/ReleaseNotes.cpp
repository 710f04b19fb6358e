#include "ReleaseNotes.h"

#include <libxml/HTMLparser.h>

#include <QSet>

#include <cstring>
#include <memory>

namespace tessalo::ReleaseNotes {
namespace {

constexpr int depthLimit = 128;

// Kept with their tag.
const QSet<QByteArray> keptElements = {"p", "br", "ol", "li", "blockquote", "pre", "code", "b", "strong", "i",
                                       "em", "u", "s", "sub", "sup", "hr", "dl", "dt", "dd", "tt", "kbd", "small",
                                       "big", "a"};
// Left out with everything inside them.
const QSet<QByteArray> droppedElements = {"script", "style", "head", "title", "template", "iframe", "object",
                                          "embed", "noscript", "svg", "math", "form", "textarea", "select",
                                          "button", "input", "audio", "video", "canvas", "header", "nav",
                                          "footer", "img", "picture", "map", "frame", "frameset", "applet"};
// Blocks whose tag goes but whose content stays, as a paragraph break.
const QSet<QByteArray> blockElements = {"div", "section", "article", "main", "aside", "figure", "figcaption",
                                        "table", "tr", "center", "address"};

// The notes in the window's own type: its face (the text item's font) and sizes, and its
// semibold for headings. A heading is a paragraph of class h1 to h6, since Qt sizes a heading
// element only relative to its default point size and sets h4 to h6 bold, whatever the style
// asks; numbered items are indented as far as bulleted ones.
const QString styleSheet = QStringLiteral(
    ".h1{font-size:18px}.h2{font-size:16px}.h3{font-size:15px}.h4,.h5,.h6{font-size:14px}"
    ".h1,.h2,.h3,.h4,.h5,.h6{font-weight:600;margin-top:14px;margin-bottom:6px}"
    "ol{-qt-list-indent:0;margin-left:20px}");
const QSet<QByteArray> headings = {"h1", "h2", "h3", "h4", "h5", "h6"};

// A bulleted item is a block whose bullet hangs in its left margin. A list's own bullet is the
// item face's bullet glyph, a speck in the interface face; DejaVu's is round, sits at the middle
// of the small letters, and at this size leaves the line as high as the text makes it.
const QString bulletItem = QStringLiteral("<div style=\"margin-left:20px;text-indent:-13px;margin-top:%1px\">"
                                          "<span style=\"font-family:'DejaVu Sans';font-size:16px\">\u2022</span> ");

QByteArray nameOf(const xmlNode* node) {
  return node->name ? QByteArray(reinterpret_cast<const char*>(node->name)).toLower() : QByteArray();
}

QString attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool hasClass(const xmlNode* node, const QString& name) {
  return attribute(node, "class").split(u' ', Qt::SkipEmptyParts).contains(name);
}

// Whether `node` is the first element named like it among its siblings.
bool firstOfType(const xmlNode* node) {
  const QByteArray name = nameOf(node);
  for (const xmlNode* before = node->prev; before; before = before->prev) {
    if (before->type == XML_ELEMENT_NODE && nameOf(before) == name) return false;
  }
  return true;
}

// The first child of `node` that is an element, when no text comes before it.
const xmlNode* firstElement(const xmlNode* node) {
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) return child;
    if (child->type == XML_TEXT_NODE && !QByteArray(reinterpret_cast<const char*>(child->content)).trimmed().isEmpty()) {
      return nullptr;
    }
  }
  return nullptr;
}

struct Writer {
  QUrl base;
  QString out;

  void children(const xmlNode* parent, int depth, bool inBody) {
    for (const xmlNode* child = parent->children; child; child = child->next) node(child, depth + 1, inBody);
  }

  void node(const xmlNode* node, int depth, bool parentIsBody) {
    if (depth > depthLimit) return;
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      out += QString::fromUtf8(reinterpret_cast<const char*>(node->content)).toHtmlEscaped();
      return;
    }
    if (node->type != XML_ELEMENT_NODE) return;
    const QByteArray name = nameOf(node);
    if (droppedElements.contains(name) || hasClass(node, QStringLiteral("ver")) ||
        xmlHasProp(node, reinterpret_cast<const xmlChar*>("hidden"))) {
      return;
    }
    if (parentIsBody && (name == "h1" || name == "h2") && firstOfType(node)) return;
    const bool body = name == "body";
    if (name == "a") {
      link(node, depth);
    } else if (name == "ul") {
      children(node, depth, false);
    } else if (name == "li" && !(node->parent && nameOf(node->parent) == "ol")) {
      item(node, depth);
    } else if (headings.contains(name)) {
      out += QStringLiteral("<p class=\"") + QString::fromLatin1(name) + QStringLiteral("\">");
      children(node, depth, false);
      out += QStringLiteral("</p>");
    } else if (keptElements.contains(name)) {
      out += u'<' + QString::fromLatin1(name) + u'>';
      if (name != "br" && name != "hr") {
        children(node, depth, false);
        out += QStringLiteral("</") + QString::fromLatin1(name) + u'>';
      }
    } else if (blockElements.contains(name)) {
      out += QStringLiteral("<div>");
      children(node, depth, false);
      out += QStringLiteral("</div>");
    } else {
      children(node, depth, body);
    }
  }

  // The first item of a list sits lower than the rest; the first item of the first list among its
  // siblings lower still.
  void item(const xmlNode* node, int depth) {
    const xmlNode* list = node->parent;
    const bool lowered = list && nameOf(list) == "ul" && firstOfType(list);
    out += bulletItem.arg(!firstOfType(node) ? 4 : lowered ? 16 : 12);
    for (const xmlNode* child = node->children; child; child = child->next) {
      // An item's opening paragraph is its first line, beside the bullet.
      if (child == firstElement(node) && nameOf(child) == "p") children(child, depth + 1, false);
      else this->node(child, depth + 1, false);
    }
    out += QStringLiteral("</div>");
  }

  void link(const xmlNode* node, int depth) {
    const QString href = attribute(node, "href").trimmed();
    const QUrl target = href.isEmpty() ? QUrl() : base.resolved(QUrl(href));
    const bool kept = !href.isEmpty() && target.isValid() && opensOutside(target);
    if (kept) out += QStringLiteral("<a href=\"") + target.toString(QUrl::FullyEncoded).toHtmlEscaped() + QStringLiteral("\">");
    children(node, depth, false);
    if (kept) out += QStringLiteral("</a>");
  }
};

}  // namespace

bool opensOutside(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

QString richText(const QByteArray& html, const QString& encoding, const QUrl& base) {
  const QByteArray charset = encoding.isEmpty() ? QByteArrayLiteral("UTF-8") : encoding.toLatin1();
  const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
  const int size = int(std::min<qsizetype>(html.size(), INT_MAX));
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
      htmlReadMemory(html.constData(), size, nullptr, charset.constData(), options), &xmlFreeDoc);
  if (!document) {  // an encoding libxml2 does not know: read the bytes as UTF-8
    document.reset(htmlReadMemory(html.constData(), size, nullptr, "UTF-8", options));
  }
  Writer writer{base.isEmpty() ? QUrl(QStringLiteral("about:blank")) : base, {}};
  if (document) {
    for (const xmlNode* top = document->children; top; top = top->next) writer.node(top, 0, false);
  }
  return QStringLiteral("<html><head><style>") + styleSheet + QStringLiteral("</style></head><body>") + writer.out + QStringLiteral("</body></html>");
}

}  // namespace tessalo::ReleaseNotes
