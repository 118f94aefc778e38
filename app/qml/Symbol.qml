import QtQuick
import QtQuick.Layouts
import Quindle

// One of the project's symbols, painted in `color` at `size` × `size`.
Image {
    property string name
    property color color: Theme.secondary
    property real size: 16

    // In logical units inside a layout too, which would otherwise take the image's own size:
    // size × the screen's scale.
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    width: size
    height: size
    sourceSize.width: Math.ceil(size * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(size * Screen.devicePixelRatio)
    source: name ? "image://symbol/" + name + "/" + color.toString().slice(1) : ""
    fillMode: Image.PreserveAspectFit
}
