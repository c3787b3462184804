import QtQuick
import Corvane.Design
import Corvane.Record

// A level meter: its caption, the bar (`MeterBar`, `barWidth` wide) and the reading of its held
// peak. The bar follows a source of the record model (`record` and `index`) or the sound check's
// input (`check`).
Row {
    id: meter
    property string label
    property real barWidth: 200
    property RecordData record: null
    property int index: 0
    property SoundCheckModel check: null
    readonly property alias bar: bar
    spacing: 10

    StyledText {
        width: 64
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        textStyle: "textCaption"
        color: Theme.colors.secondaryLabelToken
        text: meter.label
        // The bars stand one under another: a longer name takes a second line, never cut.
        wrapMode: Text.Wrap
    }
    MeterBar {
        id: bar
        objectName: "meterBar"
        anchors.verticalCenter: parent.verticalCenter
        width: meter.barWidth
        height: 10
        record: meter.record
        index: meter.index
        check: meter.check
        track: Theme.colors.surfaceHigh
        low: Theme.colors.meterLow
        mid: Theme.colors.meterMid
        high: Theme.colors.meterHigh
        tick: Theme.colors.labelToken
        Accessible.role: Accessible.Indicator
        Accessible.name: meter.label
        Accessible.description: bar.reading
    }
    StyledText {
        objectName: "meterReading"
        width: 52
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        textStyle: "textMono"
        color: Theme.colors.tertiaryLabelToken
        text: bar.reading
    }
}
