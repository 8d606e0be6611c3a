// The page's side of the game, run before it starts: where its files are, its saves kept in
// the browser's persistent storage, and the save file as a download and an upload.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  ENV['CASEROLL_ASSETS'] = '/assets';
  // The data folder is /saves/caseroll, read back from the browser before the game starts.
  ENV['XDG_DATA_HOME'] = '/saves';
  FS.mkdir('/saves');
  FS.mount(IDBFS, {}, '/saves');
  addRunDependency('saves');
  FS.syncfs(true, function (error) {
    if (error) console.warn('caseroll: the saves could not be read from the browser: ' + error);
    removeRunDependency('saves');
  });
});

// The settings store asks after each transaction it committed. One copy runs at a time; the
// writes made during one go with the next.
var caserollSync = {running: false, again: false, then: []};
Module['syncStoredFiles'] = function () {
  if (caserollSync.running) {
    caserollSync.again = true;
    return;
  }
  caserollSync.running = true;
  FS.syncfs(false, function (error) {
    caserollSync.running = false;
    if (error) console.warn('caseroll: the saves could not be written to the browser: ' + error);
    if (caserollSync.again) {
      caserollSync.again = false;
      Module['syncStoredFiles']();
      return;
    }
    caserollSync.then.splice(0).forEach(function (f) { f(); });
  });
};
// Whether a copy runs or waits: a reload once none does keeps everything saved before.
Module['savesPending'] = function () { return caserollSync.running || caserollSync.again; };

// Downloads the save file; empty, or why it could not be written.
Module['exportSave'] = function () {
  var file = '/tmp/caseroll-save.json';
  var error = Module['ccall']('caseroll_export_save', 'string', ['string'], [file]);
  if (error) return error;
  var link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([FS.readFile(file)], {type: 'application/json'}));
  link.download = 'caseroll-save.json';
  FS.unlink(file);
  link.click();
  setTimeout(function () { URL.revokeObjectURL(link.href); }, 0);
  return '';
};

// Replaces the game with the save file's bytes and starts the page again on it once the
// browser has it; empty, or why the file was refused (nothing changed then).
Module['importSave'] = function (bytes) {
  var file = '/tmp/caseroll-import.json';
  FS.writeFile(file, bytes);
  var error = Module['ccall']('caseroll_import_save', 'string', ['string'], [file]);
  FS.unlink(file);
  if (!error) {
    var reload = function () { location.reload(); };
    if (caserollSync.running) caserollSync.then.push(reload); else reload();
  }
  return error;
};
