// An alert with the three kinds of button, drawn as the sheet it is.
import Tessalo

Alert {
    title: "Delete “Spanish”?"
    message: "The deck and its 8 cards are removed from this computer. Answers you gave stay in the history."
    AlertButton { text: "Cancel"; role: "cancel" }
    AlertButton { text: "Delete Deck"; role: "destructive" }
}
