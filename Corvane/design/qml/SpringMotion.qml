import QtQuick
import Corvane.Design

// An animation along a spring (response and damping fraction, no blend), for Behaviors and
// transitions of numbers and colours.
PropertyAnimation {
    property real response: 0.5
    property real dampingFraction: 1.0
    readonly property var curve: Motion.springEasing(response, dampingFraction)
    duration: curve.duration
    easing.type: Easing.BezierSpline
    easing.bezierCurve: curve.points
}
