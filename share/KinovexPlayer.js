// The web player of the split-time animation. It reads what the program's web export wrote
// beside the page: "Kinovex.dat" (options, points, map tiles, classes, labels), the class file
// "class_<class>.dat" (course codes, runners with their punches, drawn routes) and the tiles
// 11.jpg .. 55.jpg. Plain JavaScript without anything downloaded; the files are windows-1250.
// A page opened from a folder may not read files, only run scripts: there each data file is
// read from its copy "<file>.js", which hands the file's text to KinovexPlayer.file.
//
// Coordinates are map millimetres, Y upward; times are seconds since the common start.
// A page address with "?t=<seconds>" freezes the clock there and writes each runner's position
// and the time where Play stops as JSON into <pre id="kinovex-state">, so the drawing can be
// checked without a person; "&leg=<n>" chooses a leg first.
"use strict";

var KinovexPlayer = (function () {
  // BEGIN web keys: the same block as in the program's src/reports/WebNames.h
  var WebKeyPointX = 3;
  var WebKeyPointY = 5;
  var WebKeyTileLeft = 7;
  var WebKeyTileRight = 9;
  var WebKeyTileTop = 11;
  var WebKeyTileBottom = 13;
  var FirstPunchKey = 20;
  // END web keys

  var Colours = ["#e6194b", "#3cb44b", "#4363d8", "#f58231", "#911eb4", "#008080", "#f032e6",
    "#9a6324", "#800000", "#000075", "#808000", "#e6beff", "#46f0f0", "#fabebe"];
  var TrailSeconds = 60;
  var Speeds = [1, 2, 5, 10, 20, 50, 100];
  // "Kinovex.dat" ends with this many labels: a file cut at a line end before them is still cut.
  var LabelCount = 19;
  // Punch clocks from here on (minutes) are the program's no-time and status values.
  var NoClockFrom = 31950;

  // Both languages: the export's language is not known before "Kinovex.dat" is read.
  function cannotReadText(file) {
    return "Soubor " + file + " nelze p\u0159e\u010d\u00edst. / File " + file + " cannot be read.";
  }

  // r = 4m + the two decimals, which lie within one of 4m, so m = round(r / 4) holds below 0
  // too; the whole part is m xor (key mod 111) as a signed 16-bit number.
  function decode(key, text) {
    var r = Number(text);
    if (!isFinite(r) || !/^-?\d+(\.\d+)?$/.test(text)) return NaN;
    var m = Math.round(r / 4);
    var whole = ((m ^ (key % 111)) << 16) >> 16;
    return whole + (r - 4 * m);
  }

  // minutes.seconds -> seconds
  function minSecToSeconds(value) {
    var h = Math.round(value * 100);
    var sign = h < 0 ? -1 : 1;
    h = Math.abs(h);
    return sign * (Math.floor(h / 100) * 60 + (h % 100));
  }

  // A time as minutes.seconds, m:ss or h:mm:ss; null for anything else.
  function timeSeconds(text) {
    var m = /^(\d+)\.(\d\d)$/.exec(text) || /^(\d+):(\d\d)$/.exec(text);
    if (m) return Number(m[1]) * 60 + Number(m[2]);
    m = /^(\d+):(\d\d):(\d\d)$/.exec(text);
    if (m) return Number(m[1]) * 3600 + Number(m[2]) * 60 + Number(m[3]);
    return null;
  }

  // The running time a result holds: a time alone, or a time after the not-competing mark, the
  // mistakes ("2mp 30.15") or the points ("12 30.15"). A time before the mistakes ("30.15 2mp")
  // has their penalty added, so it counts only without mistakes. Null for no time.
  function resultSeconds(text) {
    var w = words(text);
    if (w.length > 2) return null;
    if (w.length === 2 && timeSeconds(w[0]) !== null)
      return /^0\D*$/.test(w[1]) ? timeSeconds(w[0]) : null;
    return timeSeconds(w[w.length - 1]);
  }

  function words(line) {
    return line.trim().split(/\s+/);
  }

  function linesOf(text) {
    // A file the program wrote whole ends with its line end; one without it was cut short.
    var complete = text.length === 0 || /\n$/.test(text);
    return { lines: text.split(/\r?\n/), complete: complete };
  }

  // The text of a file as lines, from the page's server. Rejects rather than hangs.
  function fetchLines(file) {
    // A class's name may hold "&", "#" or "%": the address carries it encoded.
    return fetch(encodeURIComponent(file), { cache: "no-store" }).then(function (response) {
      if (!response.ok) throw new Error(file);
      return response.arrayBuffer();
    }).then(function (buffer) {
      return linesOf(new TextDecoder("windows-1250").decode(buffer));
    });
  }

  // The texts the data scripts handed over, by file name.
  var handedOver = {};

  // The text of a file as lines, from its script: a script that is missing, cut short (and so
  // never runs) or hands over another file rejects.
  function scriptLines(file) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement("script");
      script.onload = function () {
        var text = handedOver[file];
        delete handedOver[file];
        if (typeof text === "string") resolve(linesOf(text)); else reject(new Error(file));
      };
      script.onerror = function () { reject(new Error(file)); };
      script.src = encodeURIComponent(file + ".js");
      document.head.appendChild(script);
    });
  }

  // "Kinovex.dat": each line read on its own, so a damaged line costs only itself.
  function parseCommandFile(file, data) {
    var ok = file.complete;
    var header = false;
    file.lines.forEach(function (line) {
      if (line === "") return;
      var w = words(line);
      switch (w[0]) {
        case "x":
          if (w.length < 10) { ok = false; return; }
          header = true;
          data.flags = {
            connections: w[3] === "1", moveLegs: w[4] === "1", legend: w[5] === "1",
            notOrienteering: w[6] === "1", winnerRoute: w[7] === "1", hours: w[8] === "1"
          };
          return;
        case "e":
          return;
        case "v": {
          var x = decode(WebKeyPointX, w[2]), y = decode(WebKeyPointY, w[3]);
          if (w.length !== 4 || isNaN(x) || isNaN(y) || !/^\d+$/.test(w[1])) { ok = false; return; }
          data.points[w[1]] = { x: x, y: y };
          return;
        }
        case "m": {
          var left = decode(WebKeyTileLeft, w[3]), right = decode(WebKeyTileRight, w[4]);
          var top = decode(WebKeyTileTop, w[5]), bottom = decode(WebKeyTileBottom, w[6]);
          var i = (w[1] || "").replace(/"/g, ""), j = (w[2] || "").replace(/"/g, "");
          if (w.length !== 7 || !/^[1-5]$/.test(i) || !/^[1-5]$/.test(j)
              || [left, right, top, bottom].some(isNaN)) { ok = false; return; }
          data.tiles.push({ file: i + j + ".jpg", left: left, right: right, top: top, bottom: bottom });
          return;
        }
        case "a":
          if (w.length === 2) data.classes.push(w[1]); else ok = false;
          return;
        case "t":
          if (w.length === 3) data.labels[w[1]] = w[2].replace(/\./g, " "); else ok = false;
          return;
        default:
          ok = false;
      }
    });
    return ok && header && Object.keys(data.labels).length >= LabelCount;
  }

  // A runner's line: z, id, name, country, photo (may hold blanks), start, the result in one to
  // three words ("30.15", "30.15 2mp", "2mp 30.15", "12  30.15", the not-competing mark before
  // any of them), then pairs of code and encoded time, the last pair the finish. The start is
  // the first time after the photo, and the result takes the fewest words that leave only pairs:
  // a result of points and time looks like a pair itself.
  function parseRunner(w) {
    if (w.length < 9 || !/^\d+$/.test(w[1])) return null;
    function pairsFrom(from) {
      if (from >= w.length || (w.length - from) % 2 !== 0) return null;
      var pairs = [];
      for (var k = from; k < w.length; k += 2) {
        if (!/^\d+$/.test(w[k]) || !/^-?\d+\.\d\d$/.test(w[k + 1])) return null;
        pairs.push([Number(w[k]), w[k + 1]]);
      }
      return pairs;
    }
    var begin = -1, pairs = null;
    for (var s = 5; s < w.length && !pairs; ++s) {
      if (!/^\d+\.\d\d$/.test(w[s])) continue;
      for (var count = 1; count <= 3 && !pairs; ++count) {
        pairs = pairsFrom(s + 1 + count);
        if (pairs) begin = s;
      }
    }
    if (!pairs) return null;
    var end = w.length - 2 * pairs.length;
    var start = Number(w[begin]);
    var runner = {
      id: Number(w[1]), name: w[2].replace(/\./g, " "), country: w[3],
      result: w.slice(begin + 1, end).join(" "),
      start: minSecToSeconds(start), marks: [], route: null
    };
    for (var n = 0; n < pairs.length; ++n) {
      var clock = decode(FirstPunchKey + n + 1, pairs[n][1]);
      if (isNaN(clock)) return null;
      // A punch entered without a time carries the no-time value: it has no place on the way.
      if (clock >= NoClockFrom && n < pairs.length - 1) continue;
      runner.marks.push({ code: pairs[n][0], time: minSecToSeconds(clock) - runner.start });
    }
    // The result is the running time the event counts; the finish clock may be missing.
    var result = resultSeconds(runner.result);
    var finish = runner.marks[runner.marks.length - 1];
    if (result !== null) finish.time = result;
    // A punch after the finish (a station's clock ahead) would hold the runner there.
    runner.marks = runner.marks.filter(function (m) { return m === finish || m.time < finish.time; });
    return runner;
  }

  // The class file: "c" course codes, "l" routes (before their runner's line), "z" runners.
  function parseClassFile(file, data) {
    var ok = file.complete;
    var routes = {};
    file.lines.forEach(function (line) {
      if (line === "") return;
      var w = words(line);
      if (w[0] === "c") {
        var codes = w.slice(1).map(Number);
        if (codes.length < 2 || codes.some(isNaN)) { ok = false; return; }
        data.courses.push(codes);
      } else if (w[0] === "l") {
        var count = Number(w[2]);
        var points = [];
        for (var k = 3; k + 1 < w.length && points.length < count; k += 2) {
          var x = Number(w[k]), y = Number(w[k + 1]);
          if (isNaN(x) || isNaN(y)) { ok = false; return; }
          points.push({ x: x, y: y });
        }
        if (!/^\d+$/.test(w[1]) || points.length !== count) ok = false;
        if (points.length >= 2) routes[w[1]] = points;
      } else if (w[0] === "z") {
        var runner = parseRunner(w);
        if (!runner) { ok = false; return; }
        data.runners.push(runner);
      } else {
        ok = false;
      }
    });
    data.runners.forEach(function (r) {
      if (routes[r.id]) r.route = routes[r.id];
    });
    return ok;
  }

  function distance(a, b) {
    return Math.hypot(a.x - b.x, a.y - b.y);
  }

  // The route's point where the runner was at each stop: indices that never go back, with the
  // least sum of distances to the stops. Each stop taking its nearest point from the one before
  // would give a control the route passes again later (a butterfly loop, a way back past it) its
  // later pass, and the legs between would lose their pieces of the route.
  function stopIndices(route, stops) {
    var back = [];
    var cost = null;
    stops.forEach(function (stop) {
      var next = new Array(route.length), from = new Array(route.length);
      var best = Infinity, bestAt = 0;
      for (var k = 0; k < route.length; ++k) {
        if (!cost) best = 0;
        else if (cost[k] < best) { best = cost[k]; bestAt = k; }
        next[k] = best + distance(route[k], stop.at);
        from[k] = bestAt;
      }
      back.push(from);
      cost = next;
    });
    var indices = new Array(stops.length);
    if (!cost) return indices;
    var last = 0;
    for (var k = 1; k < cost.length; ++k) if (cost[k] < cost[last]) last = k;
    for (var s = stops.length - 1; s >= 0; --s) {
      indices[s] = last;
      last = back[s][last];
    }
    return indices;
  }

  // Each code's place in the course (an index of `course`), or -1 for a code the course does
  // not hold there: the most codes the two share in order, each matched as early as it can be.
  // A runner's n-th punch is no longer the course's n-th control once one is missed, or once a
  // wrong control or a second punch is on the card.
  function coursePositions(course, codes) {
    // shared[i][j]: how many codes course[i..] and codes[j..] have in common, in order
    var shared = [];
    for (var i = course.length; i >= 0; --i) {
      shared[i] = [];
      for (var j = codes.length; j >= 0; --j) {
        if (i === course.length || j === codes.length) shared[i][j] = 0;
        else if (course[i] === codes[j]) shared[i][j] = shared[i + 1][j + 1] + 1;
        else shared[i][j] = Math.max(shared[i + 1][j], shared[i][j + 1]);
      }
    }
    var positions = [];
    var at = 0;
    for (var n = 0; n < codes.length;) {
      if (at < course.length && course[at] === codes[n]) {
        positions.push(at++);
        ++n;
      } else if (at < course.length && shared[at + 1][n] === shared[at][n]) {
        ++at;
      } else {
        positions.push(-1);
        ++n;
      }
    }
    return positions;
  }

  // The stops that bound leg `leg` of the course for a runner: the last one at a control before
  // the leg and the first one after it at the leg's control or beyond, so that a missed control
  // joins its two legs and a punch off the course stays inside its leg; null without them.
  function legSpan(r, leg) {
    var first = -1;
    for (var n = 0; n < r.stops.length; ++n) {
      var position = r.stops[n].position;
      if (position >= 0 && position < leg) first = n;
      else if (position >= leg && first >= 0)
        return { first: first, last: n, from: r.stops[first].time, to: r.stops[n].time };
    }
    return null;
  }

  // The runner's own run of leg `leg`: his span when it goes from the leg's first control to its
  // second, else null. A span from an earlier control or to a later one (a missed control, or a
  // result without punches, whose span is the whole race) tells nothing of the leg alone.
  function legRun(r, leg) {
    var span = legSpan(r, leg);
    if (!span || r.stops[span.first].position !== leg - 1 || r.stops[span.last].position !== leg)
      return null;
    return span;
  }

  function Player(box, category, options) {
    this.box = box;
    this.category = category;
    // The flag pictures the export wrote, by country code in upper case: no other picture is
    // asked for.
    this.flags = options && typeof options.flags === "object" && options.flags ? options.flags : {};
    this.data = { flags: {}, points: {}, tiles: [], classes: [], labels: {}, courses: [], runners: [] };
    this.errors = [];
    this.clock = 0;
    this.speed = 10;
    this.playing = null;
    this.leg = 0;
    this.routesOnly = false;
    this.zoom = 1;
    this.images = {};
  }

  Player.prototype.label = function (key, fallback) {
    return this.data.labels[key] || fallback;
  };

  Player.prototype.say = function (text) {
    this.errors.push(text);
    var note = document.createElement("div");
    note.className = "kinovex-message";
    note.style.color = "#b00000";
    note.textContent = text;
    this.messages.appendChild(note);
  };

  Player.prototype.load = function () {
    var self = this;
    var frozen = /[?&]t=(-?\d+(\.\d+)?)/.exec(location.search);
    this.frozen = frozen ? Number(frozen[1]) : null;
    var leg = /[?&]leg=(\d+)/.exec(location.search);
    this.frozenLeg = leg ? Number(leg[1]) : 0;
    this.buildFrame();
    var fromFolder = location.protocol === "file:";
    var read = fromFolder ? scriptLines : fetchLines;
    // From a folder the file that failed is the script.
    var failed = function (file) { return cannotReadText(fromFolder ? file + ".js" : file); };
    var classFile = "class_" + this.category + ".dat";
    var command = read("Kinovex.dat").then(function (file) {
      if (!parseCommandFile(file, self.data)) self.say(failed("Kinovex.dat"));
    }, function () { self.say(failed("Kinovex.dat")); });
    var runners = read(classFile).then(function (file) {
      if (!parseClassFile(file, self.data)) self.say(failed(classFile));
    }, function () { self.say(failed(classFile)); });
    Promise.all([command, runners]).then(function () {
      return self.loadTiles();
    }).then(function () {
      self.prepare();
      self.finish();
    }).catch(function (e) {
      self.say(String(e));
      self.finish();
    });
  };

  Player.prototype.loadTiles = function () {
    var self = this;
    return Promise.all(this.data.tiles.map(function (tile) {
      return new Promise(function (resolve) {
        var image = new Image();
        image.onload = function () { self.images[tile.file] = image; resolve(); };
        image.onerror = function () { self.say(cannotReadText(tile.file)); resolve(); };
        image.src = tile.file;
      });
    }));
  };

  // The runners' ways: the marks placed on the points, winner first, routes where there are.
  Player.prototype.prepare = function () {
    var data = this.data;
    var self = this;
    var course = data.courses[0] || [];
    // The winner is the class's first: the class file is in result order, and a placed
    // result starts with its figures. The fastest clock can be a runner who is not competing,
    // or one who lost on mistakes, penalty or points.
    var placed = data.runners.filter(function (r) { return /^\d/.test(r.result.trim()); });
    var winner = placed.length > 0 ? placed[0] : null;
    data.runners.forEach(function (r, index) {
      r.colour = Colours[index % Colours.length];
      r.routeShown = false;
      // The start is the course's first code, at time 0.
      var stops = [];
      if (course.length > 0 && data.points[course[0]])
        stops.push({ time: 0, at: data.points[course[0]], code: course[0] });
      r.marks.forEach(function (m) {
        var at = data.points[m.code];
        if (at && isFinite(m.time) && m.time >= (stops.length ? stops[stops.length - 1].time : 0))
          stops.push({ time: m.time, at: at, code: m.code });
      });
      var positions = coursePositions(course, stops.map(function (s) { return s.code; }));
      stops.forEach(function (s, n) { s.position = positions[n]; });
      r.stops = stops;
      r.end = stops.length ? stops[stops.length - 1].time : 0;
      var route = r.route || (data.flags.winnerRoute && winner ? winner.route : null);
      r.path = self.pathOf(stops, route);
      // Each piece of the way is on the course's leg after the last control reached, whatever
      // else was punched on the way.
      var reached = 0;
      r.path.forEach(function (piece, n) {
        reached = Math.max(reached, stops[n].position);
        piece.courseLeg = Math.max(1, Math.min(reached + 1, course.length - 1));
      });
    });
    this.fillLegend();
    this.fillLegs();
    this.fitBounds();
  };

  // Each leg between two stops as a polyline: the route's piece when it has one, else straight.
  Player.prototype.pathOf = function (stops, route) {
    var legs = [];
    var at = route && route.length > 0 ? stopIndices(route, stops) : null;
    for (var s = 1; s < stops.length; ++s) {
      var from = stops[s - 1], to = stops[s];
      var points = [from.at, to.at];
      if (at && at[s] > at[s - 1])
        points = [from.at].concat(route.slice(at[s - 1] + 1, at[s]), [to.at]);
      var lengths = [0];
      for (var k = 1; k < points.length; ++k) lengths.push(lengths[k - 1] + distance(points[k - 1], points[k]));
      legs.push({ from: from.time, to: to.time, points: points, lengths: lengths });
    }
    return legs;
  };

  // Where a runner is at time t of the runner's own race, on which leg of the course (from 1)
  // and on which piece of the way.
  Player.prototype.positionOf = function (r, t) {
    if (r.stops.length === 0) return null;
    if (t <= 0 || r.path.length === 0)
      return { x: r.stops[0].at.x, y: r.stops[0].at.y, leg: 1, piece: 0 };
    for (var n = 0; n < r.path.length; ++n) {
      var leg = r.path[n];
      if (t > leg.to && n + 1 < r.path.length) continue;
      var share = leg.to > leg.from ? Math.min(1, (t - leg.from) / (leg.to - leg.from)) : 1;
      var total = leg.lengths[leg.lengths.length - 1];
      var want = share * total;
      for (var k = 1; k < leg.points.length; ++k) {
        if (leg.lengths[k] >= want || k + 1 === leg.points.length) {
          var piece = leg.lengths[k] - leg.lengths[k - 1];
          var f = piece > 0 ? (want - leg.lengths[k - 1]) / piece : 1;
          var p = leg.points[k - 1], q = leg.points[k];
          return { x: p.x + (q.x - p.x) * f, y: p.y + (q.y - p.y) * f, leg: leg.courseLeg,
            piece: n };
        }
      }
    }
    var last = r.stops[r.stops.length - 1].at;
    var end = r.path.length - 1;
    return { x: last.x, y: last.y, leg: r.path[end].courseLeg, piece: end };
  };

  // Where Play stops: at the last runner's end, or with a leg chosen at the longest time over
  // that leg of those who ran it, as every runner's clock then stands at the leg's end.
  Player.prototype.playEnd = function () {
    var leg = this.leg;
    return this.data.runners.reduce(function (m, r) {
      if (leg <= 0) return Math.max(m, r.end);
      var span = legRun(r, leg);
      return span ? Math.max(m, span.to - span.from) : m;
    }, 0);
  };

  // Whether the runner is on the map: with a leg chosen only when he ran that leg.
  Player.prototype.shown = function (r) {
    return r.stops.length > 0 && (this.leg <= 0 || legRun(r, this.leg) !== null);
  };

  // The clock of a runner: the common clock, or with a leg chosen from that leg's start.
  Player.prototype.runnerTime = function (r, t) {
    var span = this.leg > 0 ? legRun(r, this.leg) : null;
    return span ? Math.min(span.from + t, span.to) : t;
  };

  Player.prototype.fitBounds = function () {
    var xs = [], ys = [];
    this.data.tiles.forEach(function (tile) { xs.push(tile.left, tile.right); ys.push(tile.top, tile.bottom); });
    if (xs.length === 0) {
      var points = this.data.points;
      Object.keys(points).forEach(function (k) { xs.push(points[k].x); ys.push(points[k].y); });
      if (xs.length > 0) {
        var margin = 20;
        xs.push(Math.min.apply(null, xs) - margin, Math.max.apply(null, xs) + margin);
        ys.push(Math.min.apply(null, ys) - margin, Math.max.apply(null, ys) + margin);
      }
    }
    if (xs.length === 0) { xs = [0, 100]; ys = [0, 100]; }
    this.bounds = { left: Math.min.apply(null, xs), right: Math.max.apply(null, xs),
      bottom: Math.min.apply(null, ys), top: Math.max.apply(null, ys) };
    this.view = this.bounds;
  };

  Player.prototype.buildFrame = function () {
    var self = this;
    this.box.textContent = "";
    this.box.style.height = "auto";
    this.messages = document.createElement("div");
    this.box.appendChild(this.messages);
    var bar = document.createElement("div");
    this.bar = bar;
    this.box.appendChild(bar);
    var row = document.createElement("div");
    row.style.display = "flex";
    this.box.appendChild(row);
    this.canvas = document.createElement("canvas");
    this.canvas.width = 600;
    this.canvas.height = 560;
    this.canvas.style.border = "1px solid #888";
    row.appendChild(this.canvas);
    this.legend = document.createElement("div");
    this.legend.style.marginLeft = "6px";
    this.legend.style.fontFamily = "sans-serif";
    this.legend.style.fontSize = "12px";
    row.appendChild(this.legend);
    this.state = document.getElementById("kinovex-state");
    if (!this.state) {
      this.state = document.createElement("pre");
      this.state.id = "kinovex-state";
      this.state.style.display = "none";
      this.box.appendChild(this.state);
    }
    this.canvas.addEventListener("wheel", function (e) {
      e.preventDefault();
      self.setZoom(self.zoom * (e.deltaY < 0 ? 1.25 : 0.8));
    });
  };

  function button(parent, text, action) {
    var b = document.createElement("button");
    b.textContent = text;
    b.addEventListener("click", action);
    parent.appendChild(b);
    return b;
  }
  function check(parent, text, on, action) {
    var label = document.createElement("label");
    var c = document.createElement("input");
    c.type = "checkbox";
    c.checked = on;
    c.addEventListener("change", function () { action(c.checked); });
    label.appendChild(c);
    label.appendChild(document.createTextNode(text + " "));
    parent.appendChild(label);
    return c;
  }

  Player.prototype.fillBar = function () {
    var self = this;
    var flags = this.data.flags;
    var bar = this.bar;
    bar.textContent = "";
    button(bar, this.label("Play", "Play"), function () { self.play(); });
    button(bar, this.label("Pause", "Pause"), function () { self.pause(); });
    button(bar, this.label("Stop", "Stop"), function () { self.pause(); self.setClock(0); });
    var speed = document.createElement("select");
    Speeds.forEach(function (s) {
      var o = document.createElement("option");
      o.value = s;
      o.textContent = s + "x";
      o.selected = s === self.speed;
      speed.appendChild(o);
    });
    speed.addEventListener("change", function () { self.speed = Number(speed.value); });
    bar.appendChild(document.createTextNode(" " + this.label("Speed", "Speed") + " "));
    bar.appendChild(speed);
    bar.appendChild(document.createTextNode(" " + this.label("Zoom", "Zoom") + " "));
    button(bar, this.label("Zoom.in", "Zoom in"), function () { self.setZoom(self.zoom * 1.5); });
    button(bar, this.label("Zoom.out", "Zoom out"), function () { self.setZoom(self.zoom / 1.5); });
    bar.appendChild(document.createTextNode(" " + this.label("Leg", "Leg") + " "));
    this.legChoice = document.createElement("select");
    this.legChoice.addEventListener("change", function () {
      self.leg = Number(self.legChoice.value);
      self.setClock(0);
    });
    bar.appendChild(this.legChoice);
    this.clockText = document.createElement("span");
    this.clockText.style.marginLeft = "8px";
    this.clockText.style.fontFamily = "monospace";
    bar.appendChild(this.clockText);
    bar.appendChild(document.createElement("br"));
    this.connections = flags.connections;
    this.moveLegs = flags.moveLegs;
    check(bar, this.label("Show.connections", "Show connections"), flags.connections,
      function (on) { self.connections = on; self.draw(); });
    check(bar, this.label("Move.legs", "Move legs"), flags.moveLegs,
      function (on) { self.moveLegs = on; self.draw(); });
    check(bar, this.label("Show.legend", "Show legend"), flags.legend,
      function (on) { self.legend.style.display = on ? "" : "none"; });
    check(bar, this.label("Routes.only", "Routes only"), false,
      function (on) { self.routesOnly = on; self.draw(); });
    this.legend.style.display = flags.legend ? "" : "none";
  };

  Player.prototype.fillLegs = function () {
    var course = this.data.courses[0] || [];
    this.legChoice.textContent = "";
    for (var n = 0; n < Math.max(1, course.length); ++n) {
      var o = document.createElement("option");
      o.value = n;
      o.textContent = n === 0 ? "-" : String(n);
      this.legChoice.appendChild(o);
    }
  };

  Player.prototype.fillLegend = function () {
    var self = this;
    this.fillBar();
    var legend = this.legend;
    legend.textContent = "";
    var title = document.createElement("div");
    title.style.fontWeight = "bold";
    title.textContent = this.label("Select.routes", "Select routes");
    legend.appendChild(title);
    var hint = document.createElement("div");
    hint.textContent = this.label("Click.on.name", "Click on name") + " "
      + this.label("to.show-hide.route", "to show-hide route");
    legend.appendChild(hint);
    button(legend, this.label("All", "All"), function () { self.showAll(true); });
    button(legend, this.label("None", "None"), function () { self.showAll(false); });
    this.data.runners.forEach(function (r) {
      var line = document.createElement("div");
      line.className = "kinovex-runner";
      line.style.cursor = "pointer";
      var mark = document.createElement("span");
      mark.textContent = "\u25cf ";
      mark.style.color = r.colour;
      line.appendChild(mark);
      // The address is one the export named, never the data file's text.
      var code = String(r.country || "").trim().toUpperCase();
      var picture = Object.prototype.hasOwnProperty.call(self.flags, code) ? self.flags[code] : "";
      if (picture) {
        var flag = document.createElement("img");
        flag.src = picture;
        flag.alt = r.country;
        flag.height = 12;
        flag.onerror = function () { flag.remove(); };
        line.appendChild(flag);
        line.appendChild(document.createTextNode(" "));
      }
      line.appendChild(document.createTextNode(r.name + " " + self.resultLabel(r.result)));
      line.addEventListener("click", function () {
        r.routeShown = !r.routeShown;
        line.style.fontWeight = r.routeShown ? "bold" : "";
        self.draw();
      });
      r.line = line;
      legend.appendChild(line);
    });
  };

  // All / None: every runner's route shown or hidden, as a click on each name would.
  Player.prototype.showAll = function (on) {
    this.data.runners.forEach(function (r) {
      r.routeShown = on;
      r.line.style.fontWeight = on ? "bold" : "";
    });
    this.draw();
  };

  Player.prototype.setZoom = function (zoom) {
    this.zoom = Math.max(1, Math.min(zoom, 16));
    this.draw();
  };

  Player.prototype.play = function () {
    var self = this;
    if (this.playing || this.frozen !== null) return;
    // Play after the end plays again.
    if (this.clock >= this.playEnd()) this.setClock(0);
    var last = performance.now();
    this.playing = setInterval(function () {
      var now = performance.now();
      var t = self.clock + (now - last) / 1000 * self.speed;
      last = now;
      var end = self.playEnd();
      if (t >= end) { t = end; self.pause(); }
      self.setClock(t);
    }, 100);
  };

  Player.prototype.pause = function () {
    if (this.playing) clearInterval(this.playing);
    this.playing = null;
  };

  Player.prototype.setClock = function (t) {
    this.clock = t;
    this.draw();
  };

  Player.prototype.clockLabel = function (t) {
    var s = Math.max(0, Math.floor(t));
    var two = function (n) { return (n < 10 ? "0" : "") + n; };
    if (this.data.flags.hours)
      return Math.floor(s / 3600) + ":" + two(Math.floor(s / 60) % 60) + ":" + two(s % 60);
    return Math.floor(s / 60) + ":" + two(s % 60);
  };

  // A result as the legend shows it: with the hours flag its times as the clock shows them.
  Player.prototype.resultLabel = function (result) {
    if (!this.data.flags.hours) return result;
    var self = this;
    return words(result).map(function (w) {
      var s = /^\d+\.\d\d$/.test(w) ? timeSeconds(w) : null;
      return s === null ? w : self.clockLabel(s);
    }).join(" ");
  };

  // The leader: the runner furthest on the course at the clock; the view then shows the way
  // of the leader's leg.
  Player.prototype.leaderLeg = function () {
    var best = null, bestScore = -1;
    var self = this;
    this.data.runners.forEach(function (r) {
      if (r.path.length === 0) return;
      var t = self.runnerTime(r, self.clock);
      var p = self.positionOf(r, t);
      var span = legSpan(r, p.leg);
      var pieces = span ? r.path.slice(span.first, span.last) : [r.path[p.piece]];
      var from = pieces[0].from, to = pieces[pieces.length - 1].to;
      var score = p.leg + (to > from ? Math.min(1, Math.max(0, (t - from) / (to - from))) : 1);
      if (score > bestScore) {
        bestScore = score;
        var points = pieces.map(function (piece) { return piece.points; });
        best = { points: [].concat.apply([], points) };
      }
    });
    return best;
  };

  Player.prototype.currentView = function () {
    var b = this.bounds;
    var view = b;
    if (this.moveLegs) {
      var leg = this.leaderLeg();
      if (leg) {
        var xs = leg.points.map(function (p) { return p.x; });
        var ys = leg.points.map(function (p) { return p.y; });
        var margin = 30;
        view = { left: Math.min.apply(null, xs) - margin, right: Math.max.apply(null, xs) + margin,
          bottom: Math.min.apply(null, ys) - margin, top: Math.max.apply(null, ys) + margin };
      }
    }
    var cx = (view.left + view.right) / 2, cy = (view.bottom + view.top) / 2;
    var w = (view.right - view.left) / this.zoom, h = (view.top - view.bottom) / this.zoom;
    return { left: cx - w / 2, right: cx + w / 2, bottom: cy - h / 2, top: cy + h / 2 };
  };

  Player.prototype.draw = function () {
    if (!this.bounds) return;
    var self = this;
    var c = this.canvas.getContext("2d");
    var v = this.currentView();
    var scale = Math.min(this.canvas.width / Math.max(1e-6, v.right - v.left),
      this.canvas.height / Math.max(1e-6, v.top - v.bottom));
    var ox = (this.canvas.width - (v.right - v.left) * scale) / 2;
    var oy = (this.canvas.height - (v.top - v.bottom) * scale) / 2;
    var sx = function (x) { return ox + (x - v.left) * scale; };
    var sy = function (y) { return oy + (v.top - y) * scale; };
    c.fillStyle = "#ffffff";
    c.fillRect(0, 0, this.canvas.width, this.canvas.height);
    this.data.tiles.forEach(function (tile) {
      var image = self.images[tile.file];
      if (image) c.drawImage(image, sx(tile.left), sy(tile.top),
        (tile.right - tile.left) * scale, (tile.top - tile.bottom) * scale);
    });
    this.drawCourse(c, sx, sy);
    this.data.runners.forEach(function (r) {
      if (!self.shown(r)) return;
      c.strokeStyle = r.colour;
      if (r.routeShown || self.routesOnly) {
        c.lineWidth = 2;
        c.beginPath();
        var span = self.leg > 0 ? legRun(r, self.leg) : null;
        r.path.forEach(function (leg, n) {
          if (span && !(n >= span.first && n < span.last)) return;
          leg.points.forEach(function (p, k) {
            if (k === 0) c.moveTo(sx(p.x), sy(p.y)); else c.lineTo(sx(p.x), sy(p.y));
          });
        });
        c.stroke();
      }
      if (self.routesOnly) return;
      var t = self.runnerTime(r, self.clock);
      c.lineWidth = 3;
      c.beginPath();
      for (var k = 0; k <= 10; ++k) {
        var p = self.positionOf(r, Math.max(0, t - TrailSeconds * (10 - k) / 10));
        if (k === 0) c.moveTo(sx(p.x), sy(p.y)); else c.lineTo(sx(p.x), sy(p.y));
      }
      c.stroke();
      var here = self.positionOf(r, t);
      c.fillStyle = r.colour;
      c.beginPath();
      c.arc(sx(here.x), sy(here.y), 5, 0, 2 * Math.PI);
      c.fill();
    });
    if (this.clockText) this.clockText.textContent = this.clockLabel(this.clock);
  };

  Player.prototype.drawCourse = function (c, sx, sy) {
    var points = this.data.points;
    var course = (this.data.courses[0] || []).filter(function (code) { return points[code]; })
      .map(function (code) { return points[code]; });
    var dots = this.data.flags.notOrienteering;
    c.strokeStyle = "#c000c0";
    c.fillStyle = "#c000c0";
    c.lineWidth = 2;
    var radius = 10;
    if (this.connections && course.length > 1) {
      c.beginPath();
      course.forEach(function (p, k) {
        if (k === 0) c.moveTo(sx(p.x), sy(p.y)); else c.lineTo(sx(p.x), sy(p.y));
      });
      c.stroke();
    }
    course.forEach(function (p, k) {
      c.beginPath();
      if (dots) {
        c.arc(sx(p.x), sy(p.y), 4, 0, 2 * Math.PI);
        c.fill();
        return;
      }
      if (k === 0) {
        // the start: a triangle
        c.moveTo(sx(p.x), sy(p.y) - radius);
        c.lineTo(sx(p.x) + radius, sy(p.y) + radius * 0.7);
        c.lineTo(sx(p.x) - radius, sy(p.y) + radius * 0.7);
        c.closePath();
      } else {
        c.arc(sx(p.x), sy(p.y), radius, 0, 2 * Math.PI);
        if (k === course.length - 1) {
          c.moveTo(sx(p.x) + radius * 0.65, sy(p.y));
          c.arc(sx(p.x), sy(p.y), radius * 0.65, 0, 2 * Math.PI);
        }
      }
      c.stroke();
    });
  };

  Player.prototype.writeState = function () {
    var self = this;
    var runners = this.data.runners.filter(function (r) {
      return self.leg === 0 || self.shown(r);
    }).map(function (r) {
      var p = self.positionOf(r, self.runnerTime(r, self.clock));
      return { id: r.id, name: r.name, x: p ? Math.round(p.x * 100) / 100 : null,
        y: p ? Math.round(p.y * 100) / 100 : null, leg: p ? p.leg : null };
    });
    this.state.textContent = JSON.stringify({ category: this.category, t: this.clock,
      end: this.playEnd(), runners: runners, errors: this.errors });
  };

  Player.prototype.finish = function () {
    if (!this.bar.firstChild) this.fillBar();
    if (this.frozen !== null) {
      this.clock = Math.max(0, this.frozen);
      if (this.frozenLeg > 0 && this.frozenLeg < this.legChoice.options.length) {
        this.leg = this.frozenLeg;
        this.legChoice.value = String(this.leg);
      }
    }
    this.draw();
    if (this.frozen !== null) this.writeState();
  };

  return {
    // Called by a data script "<file>.js" with the text of the file.
    file: function (name, text) {
      handedOver[name] = text;
    },
    start: function (boxId, category, options) {
      var box = document.getElementById(boxId);
      if (!box) return;
      try {
        new Player(box, category, options).load();
      } catch (e) {
        box.textContent = String(e);
      }
    }
  };
})();
