import QtQuick
import Corvane.Design
import Corvane.Record

// The sound check's one input meter over the sound check's model (`check`): the level of the
// capture it holds open on the chosen microphone, followed at every frame while shown (the bar
// keeps its follower as long as it stays), its reading the held peak, an em dash without a level.
Meter {
    objectName: "inputLevel"
    label: qsTranslate("Corvane", "Input")
    barWidth: 380
}
