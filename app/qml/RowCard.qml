import QtQuick
import Quindle

// The card under one row of a list, set apart from the window; what it lists goes inside.
Rectangle {
    radius: 9
    color: Theme.card
    Accessible.role: Accessible.ListItem
}
