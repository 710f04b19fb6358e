#include "ReleaseNotes.h"

#include <libxml/HTMLparser.h>

#include <QSet>

#include <cstring>
#include <memory>

namespace tessalo::ReleaseNotes {
namespace {

constexpr int depthLimit = 128;

// Kept with their tag.
const QSet<QByteArray> keptElements = {"h1", "h2", "h3", "h4", "h5", "h6", "p", "br", "ul", "ol", "li",
                                       "blockquote", "pre", "code", "b", "strong", "i", "em", "u", "s",
                                       "sub", "sup", "hr", "dl", "dt", "dd", "tt", "kbd", "small", "big", "a"};
// Left out with everything inside them.
const QSet<QByteArray> droppedElements = {"script", "style", "head", "title", "template", "iframe", "object",
                                          "embed", "noscript", "svg", "math", "form", "textarea", "select",
                                          "button", "input", "audio", "video", "canvas", "header", "nav",
                                          "footer", "img", "picture", "map", "frame", "frameset", "applet"};
// Blocks whose tag goes but whose content stays, as a paragraph break.
const QSet<QByteArray> blockElements = {"div", "section", "article", "main", "aside", "figure", "figcaption",
                                        "table", "tr", "center", "address"};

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
    } else if (keptElements.contains(name)) {
      const bool lower = name == "ul" && firstOfType(node);
      out += u'<' + QString::fromLatin1(name) + (lower ? QStringLiteral(" style=\"margin-top:16px\"") : QString()) + u'>';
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
  return QStringLiteral("<html><body>") + writer.out + QStringLiteral("</body></html>");
}

}  // namespace tessalo::ReleaseNotes
