// The person (and any other subject) cut out of a photo: saliency and the colours of the
// picture's border say where the subjects likely are, GrabCut separates them at a working size
// of at most 800 pixels, and the mask is scaled up to the reading and its edge refined there
// with a guided filter before every subject is kept and the picture cropped to them.
//
// Built as a module of its own (libcorvane-cutout.so), which `CoverPhoto::cut` loads on its first
// call: OpenCV and the hundred libraries it brings are then loaded by the studio only once a photo
// is cut out, not at every start.
#include "CoverCutOutModule.hpp"
#include "CoverPhoto.hpp"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/saliency.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace Corvane {

namespace {

constexpr int working = 800;
// A subject covering less or more than this share of the picture is not taken for one.
constexpr double fewest = 0.02, most = 0.90;
// How far, in Lab units, the subjects' colours must stand from the ground on average.
constexpr double standing = 14;

cv::Mat bgrOf(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  cv::Mat shared(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()), size_t(rgb.bytesPerLine()));
  cv::Mat bgr;
  cv::cvtColor(shared, bgr, cv::COLOR_RGB2BGR);
  return bgr;
}

// How far each pixel's colour lies from the colours of the ground, in Lab units: the colours
// seen along at least two sides of the picture's border (or along much of it). A subject that
// touches one side (a person standing on the bottom edge) is not taken for ground.
cv::Mat distanceFromBorder(const cv::Mat& lab) {
  const int band = std::max(2, std::min(lab.rows, lab.cols) / 30);
  cv::Mat samples;
  std::vector<int> sides;
  for (int y = 0; y < lab.rows; ++y)
    for (int x = 0; x < lab.cols; ++x) {
      const int side = y < band ? 0 : y >= lab.rows - band ? 1 : x < band ? 2 : x >= lab.cols - band ? 3 : -1;
      if (side < 0 || (x + y) % 3 != 0) continue;
      samples.push_back(cv::Mat(lab.at<cv::Vec3f>(y, x)).t());
      sides.push_back(side);
    }
  const int clusters = std::min(6, samples.rows);
  cv::Mat labels, centres;
  // The same picture always gives the same cut.
  cv::theRNG() = cv::RNG(0x5eed);
  cv::kmeans(samples, clusters, labels, cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.5), 3,
             cv::KMEANS_PP_CENTERS, centres);
  std::vector<std::array<int, 4>> counts(std::size_t(clusters), std::array<int, 4>{});
  std::array<int, 4> perSide{};
  for (int i = 0; i < labels.rows; ++i) {
    ++counts[std::size_t(labels.at<int>(i))][std::size_t(sides[std::size_t(i)])];
    ++perSide[std::size_t(sides[std::size_t(i)])];
  }
  cv::Mat distance(lab.size(), CV_32F, cv::Scalar(1e9));
  bool any = false;
  for (int c = 0; c < centres.rows; ++c) {
    const auto& on = counts[std::size_t(c)];
    int total = 0, along = 0;
    for (std::size_t side = 0; side < 4; ++side) {
      total += on[side];
      if (on[side] * 10 >= perSide[side]) ++along;
    }
    if (along < 2 && total * 10 < samples.rows * 3) continue;
    any = true;
    cv::Mat difference = lab - cv::Scalar(centres.at<float>(c, 0), centres.at<float>(c, 1), centres.at<float>(c, 2));
    difference = difference.mul(difference);
    cv::Mat away;
    cv::transform(difference, away, cv::Matx13f(1, 1, 1));
    cv::sqrt(away, away);
    distance = cv::min(distance, away);
  }
  if (!any) distance.setTo(0);
  return distance;
}

// Where the eye goes first, found on a small copy: a coarse cue, scaled back up.
cv::Mat saliencyOf(const cv::Mat& bgr) {
  const double scale = std::min(1.0, 320.0 / double(std::max(bgr.rows, bgr.cols)));
  cv::Mat small, map;
  cv::resize(bgr, small, cv::Size(), scale, scale, cv::INTER_AREA);
  const auto fine = cv::saliency::StaticSaliencyFineGrained::create();
  if (!fine->computeSaliency(small, map) || map.empty()) return cv::Mat::zeros(bgr.size(), CV_32F);
  map.convertTo(map, CV_32F);
  cv::resize(map, map, bgr.size(), 0, 0, cv::INTER_LINEAR);
  const int blur = (std::max(bgr.rows, bgr.cols) / 40) | 1;
  cv::GaussianBlur(map, map, cv::Size(blur, blur), 0);
  cv::normalize(map, map, 0, 1, cv::NORM_MINMAX);
  return map;
}

// Connected regions of the mask large enough to be a subject, all of them kept.
cv::Mat subjects(const cv::Mat& mask) {
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
  int largest = 0;
  for (int i = 1; i < count; ++i) largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
  const double least = std::max(0.005 * double(mask.total()), 0.05 * largest);
  cv::Mat kept = cv::Mat::zeros(mask.size(), CV_8U);
  for (int i = 1; i < count; ++i)
    if (stats.at<int>(i, cv::CC_STAT_AREA) >= least) kept.setTo(255, labels == i);
  return kept;
}

std::expected<QImage, CoverPhoto::Failure> cut(const QImage& reading) {
  using Failure = CoverPhoto::Failure;
  if (reading.isNull() || reading.width() < 8 || reading.height() < 8) return std::unexpected(Failure::unreadable);
  try {
    const cv::Mat full = bgrOf(reading);
    const double scale = std::min(1.0, double(working) / double(std::max(full.cols, full.rows)));
    cv::Mat small;
    cv::resize(full, small, cv::Size(), scale, scale, cv::INTER_AREA);

    cv::Mat lab;
    small.convertTo(lab, CV_32F, 1.0 / 255);
    cv::cvtColor(lab, lab, cv::COLOR_BGR2Lab);
    const cv::Mat away = distanceFromBorder(lab);
    cv::Mat awayScaled;
    cv::normalize(away, awayScaled, 0, 1, cv::NORM_MINMAX);
    cv::Mat likely = 0.6 * awayScaled + 0.4 * saliencyOf(small);
    cv::Mat likely8;
    likely.convertTo(likely8, CV_8U, 255);
    cv::Mat seeds;
    const double split = cv::threshold(likely8, seeds, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);

    cv::Mat mask(small.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
    mask.setTo(cv::GC_PR_FGD, likely8 > split);
    mask.setTo(cv::GC_FGD, likely8 > std::max(split + 0.5 * (255 - split), 200.0));
    // The ground seen at the edges, where it does not look like a subject.
    const int band = std::max(2, std::min(small.rows, small.cols) / 50);
    cv::Mat edge = cv::Mat::zeros(small.size(), CV_8U);
    cv::rectangle(edge, cv::Rect(0, 0, small.cols, small.rows), cv::Scalar(255), band);
    mask.setTo(cv::GC_BGD, edge & (likely8 <= split));
    if (cv::countNonZero((mask == cv::GC_PR_FGD) | (mask == cv::GC_FGD)) == 0 ||
        cv::countNonZero((mask == cv::GC_PR_BGD) | (mask == cv::GC_BGD)) == 0)
      return std::unexpected(Failure::nothingFound);
    cv::Mat background, foreground;
    cv::grabCut(small, mask, cv::Rect(), background, foreground, 3, cv::GC_INIT_WITH_MASK);

    cv::Mat chosen = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
    const cv::Mat round = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    cv::morphologyEx(chosen, chosen, cv::MORPH_OPEN, round);
    cv::morphologyEx(chosen, chosen, cv::MORPH_CLOSE, round);
    chosen = subjects(chosen);
    const double share = double(cv::countNonZero(chosen)) / double(chosen.total());
    if (share < fewest || share > most) return std::unexpected(Failure::nothingFound);
    // A flat texture or an empty landscape: what was chosen does not stand out of its ground.
    if (cv::mean(away, chosen)[0] - cv::mean(away, ~chosen)[0] < standing)
      return std::unexpected(Failure::nothingFound);

    cv::Mat alpha;
    chosen.convertTo(alpha, CV_32F, 1.0 / 255);
    cv::resize(alpha, alpha, full.size(), 0, 0, cv::INTER_LINEAR);
    const int radius = std::max(2, std::max(full.cols, full.rows) / 300);
    cv::Mat guide;
    full.convertTo(guide, CV_32F, 1.0 / 255);
    cv::ximgproc::guidedFilter(guide, alpha, alpha, radius, 1e-3);
    // Nearly clear and nearly solid become exactly so; the refined edge keeps its steps between.
    alpha = (alpha - 0.05f) * (1 / 0.9f);
    cv::min(cv::max(alpha, 0.0), 1.0, alpha);

    cv::Mat solid = alpha > 0.5f;
    const cv::Rect box = cv::boundingRect(solid);
    if (box.empty()) return std::unexpected(Failure::nothingFound);
    const cv::Rect crop = cv::Rect(box.x - radius, box.y - radius, box.width + 2 * radius, box.height + 2 * radius) &
                          cv::Rect(0, 0, full.cols, full.rows);

    const QImage rgb = reading.convertToFormat(QImage::Format_RGB888);
    QImage out(crop.width, crop.height, QImage::Format_RGBA8888);
    for (int y = 0; y < crop.height; ++y) {
      const uchar* from = rgb.constScanLine(crop.y + y) + 3 * crop.x;
      const float* a = alpha.ptr<float>(crop.y + y) + crop.x;
      uchar* to = out.scanLine(y);
      for (int x = 0; x < crop.width; ++x) {
        const int level = int(std::lround(a[x] * 255));
        to[4 * x + 0] = level ? from[3 * x + 0] : 0;
        to[4 * x + 1] = level ? from[3 * x + 1] : 0;
        to[4 * x + 2] = level ? from[3 * x + 2] : 0;
        to[4 * x + 3] = uchar(level);
      }
    }
    return out;
  } catch (const cv::Exception&) {
    return std::unexpected(Failure::nothingFound);
  }
}

}  // namespace

}  // namespace Corvane

extern "C" int corvane_cover_cut(const QImage* reading, QImage* out) {
  auto cut = Corvane::cut(*reading);
  if (!cut) return static_cast<int>(cut.error()) + 1;
  *out = std::move(*cut);
  return 0;
}
