// Release notes as the update window shows them: the page's bytes read by libxml2's HTML parser
// (no network) and rewritten as Qt rich text that keeps only headings, paragraphs, lists, quotes,
// code, emphasis and links. Scripts, styles, forms, embedded content and every attribute but a
// link's address are dropped, so the text runs nothing and fetches nothing. As the window's
// notes style asks, header, nav, footer and class "ver" are left out with the first h1 and the
// first h2 directly inside the body, and a list that is the first list among its siblings sits
// 16 px lower. The text carries its own style sheet, so that it reads in the window's type with
// the item's font as its face: headings are classed paragraphs and bulleted items blocks with a
// hanging bullet. Callable from any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace tessalo::ReleaseNotes {

// `encoding` names the bytes' character set (UTF-8 when empty); links resolve against `base`
// ("about:blank" when empty) and stay links only for http, https and mailto.
QString richText(const QByteArray& html, const QString& encoding, const QUrl& base);

// Whether an address may be handed to the desktop to open: http, https or mailto, any case.
bool opensOutside(const QUrl& url);

}  // namespace tessalo::ReleaseNotes
