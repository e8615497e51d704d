/*
 * Reads a Lottie JSON file whole, has rlottie parse it, and copies the frame count, rate and size
 * out once, so timing questions never go back to the model. Drawing does go back: each render call
 * draws one frame into a new image that the caller receives.
 */
#include "Animation/LottieFile.h"

#include <QFile>

#include <rlottie.h>

#include <algorithm>
#include <cmath>

std::shared_ptr<LottieFile> LottieFile::Load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  std::string json = file.readAll().toStdString();
  // rlottie's own model cache is keyed by text; ours is keyed by name, so skip its copy.
  auto animation = rlottie::Animation::loadFromData(std::move(json), path.toStdString(), "", false);
  // An animation without frames is refused too: the clamp in render needs a last frame of at least
  // 0.
  if (!animation || animation->totalFrame() == 0) return nullptr;
  return std::shared_ptr<LottieFile>(new LottieFile(std::move(animation)));
}

LottieFile::LottieFile(std::unique_ptr<rlottie::Animation> animation) : m_animation(std::move(animation)) {
  m_totalFrames = static_cast<int>(m_animation->totalFrame());
  // A rate of zero or less would break the division in durationMs, so 30 replaces it.
  m_frameRate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 30.0;
  size_t width = 0;
  size_t height = 0;
  m_animation->size(width, height);
  m_size = QSize(static_cast<int>(width), static_cast<int>(height));
}

LottieFile::~LottieFile() = default;

int LottieFile::durationMs() const {
  // 45 frames at 30 per second give 1500 ms.
  return std::max(1, static_cast<int>(std::lround(m_totalFrames * 1000.0 / m_frameRate)));
}

QImage LottieFile::render(int frame, QSize pixels) const {
  if (pixels.isEmpty()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), static_cast<size_t>(image.width()),
                           static_cast<size_t>(image.height()), static_cast<size_t>(image.bytesPerLine()));
  // Frames count from 0: of 60 frames, a request for 60 draws 59.
  m_animation->renderSync(static_cast<size_t>(std::clamp(frame, 0, m_totalFrames - 1)), surface, true);
  return image;
}
