-- Korvanthel computer player - adaptive
-- A tuning script: each query is a global function returning a number; the
-- published numbers are read with getVar(name). This player watches the
-- balance of power every time it plans and shifts between building up,
-- defending and attacking.

local mood = 0        -- below 0 cautious, above 0 aggressive
local lastTime = 0

local function v(name) return getVar(name) end

-- Sums kept at 1 or more, so no answer divides by zero.
local function atLeast(x, floor) if x < floor then return floor end return x end

local function myPower() return v("myldps") + v("myhdps") end
local function enemyPower() return v("celdps") + v("cehdps") end

local function updateMood()
    local t = v("time")
    if t == lastTime then return end
    lastTime = t
    local ratio = myPower() / atLeast(enemyPower(), 1)
    if ratio > 1.5 then mood = math.min(mood + 1, 10)
    elseif ratio < 0.7 then mood = math.max(mood - 1, -10) end
end

function init() mood = 0; lastTime = 0; return 0 end
function debug() return 0 end

function micro_target() return 1 end
function retarget_thresh() return 5 end

function bmine()
    updateMood()
    local want = 10 - 1.5 * v("miners")
    if v("mycm") + v("myhm") < v("tecm") + v("tehm") then want = want + 2 end
    return want
end
function battack() updateMood(); return 4 + mood * 0.4 + (v("miners") > 2 and 3 or 0) end
function bdefend() updateMood(); return 2 - mood * 0.3 + (v("needs") > 0 and 2 or 0) end
function bassist()
    if v("needs") > 0 and v("assists") < 3 then return 8 end
    return 1
end
function bwait() return 3 end

local function perCost(x) return x / atLeast(v("cccost") + v("chcost"), 20) end

function mineq() return (v("ccmine") + v("chmine")) * 100 / atLeast(v("cccost") + v("chcost"), 10) + v("cspeed") * 2 end
function attackq()
    local score = perCost((v("cldps") + v("chdps")) * 20 + v("chp") * 0.5)
    if mood > 3 then score = score + v("tech") * 0.5 end
    return score
end
function defendq() return perCost((v("cldps") + v("chdps")) * 30 + v("chp") * 0.5) end
function assistq() return perCost(v("crep") * 40 + v("cspeed") * 5) end

function build_dence() return 60 end
function defend_dence() return 30 end
function assist_build() return 1 end
function build_assist() return 1 end

function aclose() return 3 end
function afirst() return 1 end
function aweak() return mood < 0 and 5 or 2 end
function astrong() return mood > 5 and 6 or 0 end
function abase() return v("wave") > 4 and 4 + mood * 0.2 or 0 end
function wave_size() return math.min(4 + v("wave") * 2 + math.max(mood, 0), 20) end

function retarget_weight()
    local w = (v("cldps") + v("chdps")) * 2 + v("crep") * 3 + v("caed") * 2 + v("cring") * 3
    return w + 10 / atLeast(v("chp"), 10)
end

function rally_dist() if v("object") == 2 then return 1 end return 2 end
-- Against several enemies a gathering wave answers only near home.
function answer_reach() if v("enemies") > 2 then return 4 end return 0 end
function wave_go()
    if v("wave_time") > 300 - mood * 15 then return 1 end
    if v("next_wave_size") > v("next_wave_current") * 0.5 then return 1 end
    return 0
end
function fminenum() return v("num") / 2 end
function player_weight()
    local strength = v("php") + (v("pldps") + v("phdps")) * 20
    return ((v("pcm") + v("phm")) * 20 + 100) / atLeast(strength, 100)
end
