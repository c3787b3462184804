import QtQuick
import Corvane.Design

// An icon by id ("sf:..." symbols, "simple-icons:google"), `size` points square, in `color`
// and `weight`. An id that names nothing keeps its square empty.
Item {
    id: root
    property string icon
    property real size: 16
    property int weight: Font.Normal
    property color color: Theme.colors.labelToken

    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.fill: parent
        readonly property real scale: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
        source: Icons.source(root.icon, root.color, root.weight)
        visible: source != ""
        sourceSize: Qt.size(Math.ceil(root.size * scale), Math.ceil(root.size * scale))
        fillMode: Image.PreserveAspectFit
        smooth: true
        asynchronous: false
    }
}
