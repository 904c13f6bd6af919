#pragma once
// The effects on the tiled mesh (CCTiledGrid3D): every cell is a quad of its
// own that can move, shake, shrink or disappear.
//
//   CCShakyTiles3D      random jitter of every corner, every frame
//   CCShatteredTiles3D  random jitter once; the tiles stay where thrown
//   CCShuffleTiles      every tile travels to the cell of a shuffled order
//   CCFadeOutTRTiles    tiles shrink away from the bottom-left corner toward
//   CCFadeOutBLTiles    the top right (TR), the other way (BL),
//   CCFadeOutUpTiles    flatten from the bottom up (Up),
//   CCFadeOutDownTiles  from the top down (Down)
//   CCTurnOffTiles      tiles disappear one by one in a shuffled order
//   CCWavesTiles3D      each tile rides a z wave, staying flat
//   CCJumpTiles3D       tiles jump, alternate tiles in opposite phase
//   CCSplitCols         columns slide up and down off the screen
//   CCSplitRows         rows slide left and right off the screen
//
// The random effects use the C library's rand(); the shuffling ones seed it
// with srand(seed) at each start unless the seed is −1 (made with
// actionWithSize the seed is 0, so the order replays). Tile positions are
// checked by the grid. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/effects/CCGridAction.h"
#include "platform/gfx/Geometry.h"

class CCShakyTiles3D : public CCTiledGrid3DAction {
public:
    // A range of 0 shakes nothing; a negative range asserts.
    static core::Ref<CCShakyTiles3D> actionWithRange(int32_t range, bool shakeZ, ccGridSize grid,
                                                     float duration);
    bool initWithRange(int32_t range, bool shakeZ, ccGridSize grid, float duration);
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCShakyTiles3D() = default;
    CCAction* allocate() const override { return new CCShakyTiles3D; }

private:
    int32_t randrange_ = 0;
    bool shakeZ_ = false;
};

class CCShatteredTiles3D : public CCTiledGrid3DAction {
public:
    static core::Ref<CCShatteredTiles3D> actionWithRange(int32_t range, bool shatterZ, ccGridSize grid,
                                                         float duration);
    bool initWithRange(int32_t range, bool shatterZ, ccGridSize grid, float duration);
    // Only the first frame of the object's life changes the tiles.
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCShatteredTiles3D() = default;
    CCAction* allocate() const override { return new CCShatteredTiles3D; }

private:
    int32_t randrange_ = 0;
    bool once_ = false;
    bool shatterZ_ = false;
};

class CCShuffleTiles : public CCTiledGrid3DAction {
public:
    // A tile's current offset in cells and its whole move (target − own cell).
    struct Tile {
        gfx::Point position;
        ccGridSize delta;
    };

    static core::Ref<CCShuffleTiles> actionWithSeed(int32_t seed, ccGridSize grid, float duration);
    bool initWithSeed(int32_t seed, ccGridSize grid, float duration);

    void shuffle(int32_t* order, int32_t count) { gridfx::shuffle(order, count); }
    // The move of the tile at `pos`, from the shuffled order.
    ccGridSize getDelta(ccGridSize pos) const;
    // The rest quad of `pos` moved by the tile's offset in whole points.
    void placeTile(ccGridSize pos, const Tile& tile);

    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

    const std::vector<int32_t>& tilesOrder() const { return tilesOrder_; }

protected:
    CCShuffleTiles() = default;
    CCAction* allocate() const override { return new CCShuffleTiles; }

private:
    int32_t seed_ = 0;
    int32_t tilesCount_ = 0;
    std::vector<int32_t> tilesOrder_;
    std::vector<Tile> tiles_;
};

class CCFadeOutTRTiles : public CCTiledGrid3DAction {
public:
    static core::Ref<CCFadeOutTRTiles> actionWithSize(ccGridSize gridSize, float duration) {
        return core::makeInitialised(new CCFadeOutTRTiles,
                                     [&](CCFadeOutTRTiles& a) { return a.initWithSize(gridSize, duration); });
    }

    // 0: the tile is off; below 1: shrunk by transformTile; else whole.
    virtual float testFunc(ccGridSize pos, float time);
    virtual void transformTile(ccGridSize pos, float distance);
    void turnOnTile(ccGridSize pos);
    void turnOffTile(ccGridSize pos);
    void update(float t) override;

protected:
    CCFadeOutTRTiles() = default;
    CCAction* allocate() const override { return new CCFadeOutTRTiles; }
};

class CCFadeOutBLTiles : public CCFadeOutTRTiles {
public:
    static core::Ref<CCFadeOutBLTiles> actionWithSize(ccGridSize gridSize, float duration) {
        return core::makeInitialised(new CCFadeOutBLTiles,
                                     [&](CCFadeOutBLTiles& a) { return a.initWithSize(gridSize, duration); });
    }
    float testFunc(ccGridSize pos, float time) override;

protected:
    CCFadeOutBLTiles() = default;
    CCAction* allocate() const override { return new CCFadeOutBLTiles; }
};

class CCFadeOutUpTiles : public CCFadeOutTRTiles {
public:
    static core::Ref<CCFadeOutUpTiles> actionWithSize(ccGridSize gridSize, float duration) {
        return core::makeInitialised(new CCFadeOutUpTiles,
                                     [&](CCFadeOutUpTiles& a) { return a.initWithSize(gridSize, duration); });
    }
    float testFunc(ccGridSize pos, float time) override;
    void transformTile(ccGridSize pos, float distance) override;

protected:
    CCFadeOutUpTiles() = default;
    CCAction* allocate() const override { return new CCFadeOutUpTiles; }
};

class CCFadeOutDownTiles : public CCFadeOutUpTiles {
public:
    static core::Ref<CCFadeOutDownTiles> actionWithSize(ccGridSize gridSize, float duration) {
        return core::makeInitialised(new CCFadeOutDownTiles, [&](CCFadeOutDownTiles& a) {
            return a.initWithSize(gridSize, duration);
        });
    }
    float testFunc(ccGridSize pos, float time) override;

protected:
    CCFadeOutDownTiles() = default;
    CCAction* allocate() const override { return new CCFadeOutDownTiles; }
};

class CCTurnOffTiles : public CCTiledGrid3DAction {
public:
    static core::Ref<CCTurnOffTiles> actionWithSize(ccGridSize gridSize, float duration) {
        return core::makeInitialised(new CCTurnOffTiles,
                                     [&](CCTurnOffTiles& a) { return a.initWithSize(gridSize, duration); });
    }
    static core::Ref<CCTurnOffTiles> actionWithSeed(int32_t seed, ccGridSize grid, float duration);
    bool initWithSeed(int32_t seed, ccGridSize grid, float duration);

    void shuffle(int32_t* order, int32_t count) { gridfx::shuffle(order, count); }
    void turnOnTile(ccGridSize pos);
    void turnOffTile(ccGridSize pos);

    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

    const std::vector<int32_t>& tilesOrder() const { return tilesOrder_; }

protected:
    CCTurnOffTiles() = default;
    CCAction* allocate() const override { return new CCTurnOffTiles; }

private:
    int32_t seed_ = 0;
    int32_t tilesCount_ = 0;
    std::vector<int32_t> tilesOrder_;
};

class CCWavesTiles3D : public CCAmplitudeEffect<CCTiledGrid3DAction> {
public:
    static core::Ref<CCWavesTiles3D> actionWithWaves(int32_t waves, float amplitude, ccGridSize grid,
                                                     float duration);
    bool initWithWaves(int32_t waves, float amplitude, ccGridSize grid, float duration);
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCWavesTiles3D() = default;
    CCAction* allocate() const override { return new CCWavesTiles3D; }

private:
    int32_t waves_ = 0;
};

class CCJumpTiles3D : public CCAmplitudeEffect<CCTiledGrid3DAction> {
public:
    static core::Ref<CCJumpTiles3D> actionWithJumps(int32_t jumps, float amplitude, ccGridSize grid,
                                                    float duration);
    bool initWithJumps(int32_t jumps, float amplitude, ccGridSize grid, float duration);
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCJumpTiles3D() = default;
    CCAction* allocate() const override { return new CCJumpTiles3D; }

private:
    int32_t jumps_ = 0;
};

// Grid (cols, 1); odd columns go up, even ones down, by the window height × t.
class CCSplitCols : public CCTiledGrid3DAction {
public:
    static core::Ref<CCSplitCols> actionWithCols(int32_t cols, float duration);
    bool initWithCols(int32_t cols, float duration);
    // Also reads the director's window size.
    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCSplitCols() = default;
    CCAction* allocate() const override { return new CCSplitCols; }

private:
    int32_t cols_ = 0;
    gfx::Size winSize_;
};

// Grid (1, rows); odd rows go right, even ones left, by the window width × t.
class CCSplitRows : public CCTiledGrid3DAction {
public:
    static core::Ref<CCSplitRows> actionWithRows(int32_t rows, float duration);
    bool initWithRows(int32_t rows, float duration);
    void startWithTarget(core::Object* target) override;
    void update(float t) override;
    core::Ref<CCAction> copy() const override;

protected:
    CCSplitRows() = default;
    CCAction* allocate() const override { return new CCSplitRows; }

private:
    int32_t rows_ = 0;
    gfx::Size winSize_;
};
