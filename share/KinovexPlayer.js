// The web player of the split-time animation. Until the player is installed, this stand-in
// only tells the visitor so, in the place the player would take on the page.
var KinovexPlayer = {
  start: function (boxId, category) {
    var box = document.getElementById(boxId);
    if (box) box.textContent = "The animation player is not installed.";
  }
};
