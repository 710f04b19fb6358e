import QtQuick
import Tessalo

// The review log as the deck browser opens it: `scope` "collection", or "deck" with `deckId`.
ReviewLog {}
