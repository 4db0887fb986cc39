#pragma once

/**
 * What a computer player reads of the battle, filled by
 * `World::updateAIData`: totals of all its enemies (ae), of its chosen enemy
 * (ce) and its own (my), then unit counts. Start from a zeroed record: the
 * enemy totals are added to what it holds.
 */
struct WorldData {
    float aeldps = 0, aehdps = 0, aehp = 0, aebr = 0, aecm = 0, aehm = 0;
    float celdps = 0, cehdps = 0, cehp = 0, cebr = 0, cecm = 0, cehm = 0;
    float myldps = 0, myhdps = 0, myhp = 0, mycm = 0, myhm = 0, mybr = 0;
    int enemies = 0, allies = 0, myuc = 0, aeuc = 0, ceuc = 0, auc = 0;
};
