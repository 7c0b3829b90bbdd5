function (doc, req) {
  // The update handler "putdoc" of the design document "main": the game posts its whole document
  // to it. A week's better score ("new_score") enters "scores" at the current week (index 0)
  // and is not kept itself; every other member ("highscores", "processed_week", "gamedata", ...)
  // replaces the stored one. The answer carries the server's clock in seconds.
  var body = JSON.parse(req.body);
  if (!doc) {
    doc = { _id: req.id };
  }
  var scores = Array.isArray(doc.scores) ? doc.scores : [];
  if (typeof body.new_score === 'number' && !(scores[0] >= body.new_score)) {
    scores[0] = body.new_score;
  }
  for (var key in body) {
    if (key !== 'new_score' && key !== 'new_score_time' && key.charAt(0) !== '_') {
      doc[key] = body[key];
    }
  }
  doc.scores = scores;
  var answer = { timestamp: Math.floor(Date.now() / 1000) };
  return [doc, { headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(answer) }];
}
