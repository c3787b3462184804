/*
 * Works out how a view looks before and after its entrance, and which springs carry it between the
 * two. The moved and faded flags are separate because each is released by its own spring, so of()
 * can also give a half-released pose.
 */
#include "EnterPose.hpp"

#include "RawValue.hpp"

using namespace Qt::StringLiterals;

namespace Corvane {

QString EnterPose::rawValue(EnterMotion motion) {
  static const QString names[] = {u"fade"_s, u"fadeUp"_s,     u"fadeDown"_s, u"scale"_s,       u"pop"_s,
                                  u"blur"_s, u"fromBottom"_s, u"fromTop"_s,  u"fromLeading"_s, u"fromTrailing"_s};
  // Indexed by the enum's value, so the names must stay in the order EnterMotion declares them.
  return names[static_cast<int>(motion)];
}

std::optional<EnterMotion> EnterPose::fromRaw(QStringView raw) {
  return fromRawValue(all, raw, [](EnterMotion m) { return rawValue(m); });
}

bool EnterPose::slides(EnterMotion motion) {
  return motion == EnterMotion::fromBottom || motion == EnterMotion::fromTop || motion == EnterMotion::fromLeading ||
         motion == EnterMotion::fromTrailing;
}

EnterPose EnterPose::of(EnterMotion motion, bool moved, bool faded, bool reduceMotion, double w, double h) {
  EnterPose pose;
  const bool moving = moved && !reduceMotion;
  // Slides start opaque because they begin outside their own frame. With reduced motion they no
  // longer move, so they fade like the rest.
  if (faded) pose.opacity = slides(motion) && !reduceMotion ? 1 : 0;
  if (!moving) return pose;
  switch (motion) {
    case EnterMotion::pop:
      pose.scale = 0.5;
      break;
    case EnterMotion::scale:
      pose.scale = 0.8;
      break;
    case EnterMotion::blur:
      pose.blur = 12;
      break;
    case EnterMotion::fadeUp:
      pose.dy = 16;
      break;
    case EnterMotion::fadeDown:
      pose.dy = -16;
      break;
    case EnterMotion::fromBottom:
      // The full height plus 40 clears the view's own frame: a height of 600 starts 640 lower.
      pose.dy = h + 40;
      break;
    case EnterMotion::fromTop:
      pose.dy = -(h + 40);
      break;
    case EnterMotion::fromLeading:
      pose.dx = -(w + 40);
      break;
    case EnterMotion::fromTrailing:
      pose.dx = w + 40;
      break;
    case EnterMotion::fade:
      break;
  }
  return pose;
}

// Only pop departs from the shared values, here with 0.65 and in fadeSpring with 0.25.
Spring EnterPose::moveSpring(EnterMotion motion) { return {0.5, motion == EnterMotion::pop ? 0.65 : 1.0}; }

Spring EnterPose::fadeSpring(EnterMotion motion) { return {motion == EnterMotion::pop ? 0.25 : 0.5, 1.0}; }

}  // namespace Corvane
