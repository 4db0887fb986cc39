#pragma once

#include <cstdint>

#include <glm/glm.hpp>

// The view the eye serves; it sets the pan speed. An editor sets its own
// while it runs and puts `Battle` back when it ends.
enum class CamPlace { Battle, Studio, MapMaker };

/**
 * The one eye every 3D view draws with (`mainCam`). It holds the view, moves
 * the eye each frame from the motion the input handlers request, pushes the
 * projection and the fixed texture units into the shader programs and drives
 * the shader clock `thrustTimer`. Main thread only.
 */
class Camera {
public:
    // Everything zero, `view` the identity, free look (`mode` 0), no sprint.
    Camera() = default;

    // Projection from "XRES", "YRES" and "FOV" (degrees), pushed into every
    // program; stops all motion and always leaves in pointer mode.
    void setup();
    // Makes each program of the camera's list current and sets its projection
    // and fixed uniforms; "plate" stays current afterwards. Uniforms a program
    // lacks are skipped.
    void setProj(glm::mat4 projection);
    // Rebuilds `view`: roll, then pitch, then yaw, then the translation by `pos`.
    void updateView();
    glm::mat4 getView() const { return view; }
    // Once per frame before drawing, dt in 14 ms ticks (0 or more): rebuilds
    // the view, advances the shader clock by 3 x dt, feeds "playerPos" to the
    // animated programs, then moves the eye (`moveEye`).
    void tick(int dt);
    // Moves `pos` along `vel` for dt ticks at the pan speed: in pointer mode
    // only in the horizontal plane along the yaw, in free look along the
    // pitched view; the vertical request is never turned. Needs no GL.
    void moveEye(int dt);
    // Pan speed in world units per tick: 0.25, doubled by sprint, times
    // "SPAN" in the studio, "GPAN" x 5 in the map maker, else "GPAN" (by `place`).
    float panSpeed() const;
    // Flips between pointer mode (1: cursor shown, pointer warped to the
    // window centre) and free look (0: SDL relative mouse mode, cursor hidden).
    void toggleMode();
    void setSprint(bool flag) { sprint = flag; }

    glm::vec3 pos{0.0f};    // the view's translation: the eye is at -pos
    glm::vec3 vel{0.0f};    // requested motion: x sideways, y vertical, z forward; each -1, 0 or +1
    glm::vec3 angle{0.0f};  // pitch, yaw, roll in radians; pitch held within +-1.570795 by the input
    glm::mat4 view{1.0f};
    int32_t mode = 0;       // 1 pointer mode, 0 free look
    bool sprint = false;
    CamPlace place = CamPlace::Battle;
    glm::vec2 mouseLoc{0.0f};  // the last pointer position in window pixels
};

extern Camera mainCam;
// The shader clock read as "time" by the animated programs; only
// `Camera::tick` advances it, and nothing resets it.
extern int32_t thrustTimer;
