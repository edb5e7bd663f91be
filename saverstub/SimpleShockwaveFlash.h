#pragma once
// The movie player inside the saver. FlashPlayer is the narrow interface the forms use (the
// operations of the Flash control: Movie, Play, Stop, Rewind); TSimpleShockwaveFlash is the
// stand-in of this platform, which has no Flash control: it shows the movie's background colour
// at the movie's frame rate and counts frames, and it never opens a context menu.

#include <QTimer>
#include <QWidget>

#include "saverstub/MovieSummary.h"

namespace saverstub {

class FlashPlayer {
public:
    virtual ~FlashPlayer() = default;
    virtual void setMovie(const QString& path) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Rewind() = 0;
};

class TSimpleShockwaveFlash : public QWidget, public FlashPlayer {
    Q_OBJECT
public:
    explicit TSimpleShockwaveFlash(QWidget* parent = nullptr);

    void setMovie(const QString& path) override;
    void Play() override;
    void Stop() override;
    void Rewind() override;

    const QString& movie() const { return moviePath; }
    const MovieSummary& summary() const { return info; }
    bool isPlaying() const { return timer.isActive(); }
    int currentFrame() const { return frame; }

protected:
    void paintEvent(QPaintEvent*) override;
    // The right button is taken here so that no menu of the player ever shows.
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void nextFrame();

    QString moviePath;
    MovieSummary info;
    QTimer timer{this};
    int frame = 0;
};

}  // namespace saverstub
