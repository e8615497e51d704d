#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace rlottie {
class Animation;
}

// One parsed Lottie animation, rendered frame by frame with rlottie. Stands in for the PAG file of
// the mascot player; a file is parsed once and shared by every view that plays it.
class LottieFile {
 public:
  // Parses the Lottie JSON at `path` (a file or a ":/" resource); null when it is missing or not
  // an animation rlottie can draw.
  static std::shared_ptr<LottieFile> Load(const QString& path);

  ~LottieFile();
  LottieFile(const LottieFile&) = delete;
  LottieFile& operator=(const LottieFile&) = delete;

  int totalFrames() const { return m_totalFrames; }
  double frameRate() const { return m_frameRate; }
  QSize size() const { return m_size; }
  // Whole play-through in milliseconds, at least one.
  int durationMs() const;

  // The frame drawn into a transparent image of `pixels`, keeping the animation's proportions.
  // Rendering mutates rlottie's model, so callers stay on one thread (the GUI thread).
  QImage render(int frame, QSize pixels) const;

 private:
  explicit LottieFile(std::unique_ptr<rlottie::Animation> animation);

  std::unique_ptr<rlottie::Animation> m_animation;
  int m_totalFrames = 0;
  double m_frameRate = 0;
  QSize m_size;
};
