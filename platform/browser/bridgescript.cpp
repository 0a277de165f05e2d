#include "platform/browser/bridgescript.h"

#include <QFile>

namespace platform::browser_detail {

namespace {

// Runs once per document in the isolated world. The page's own scripts share
// the DOM with it but not its globals, so they can neither call the host nor
// change what the bridge reports about a click.
const char bridgeSource[] = R"JS(
;(function () {
  'use strict';
  if (window.__vantoBridge) return;

  var host = null;
  var waiting = [];
  var token = null;          // the host's number for this document, set by its first snapshot
  var bound = new Map();     // bound id -> element

  function deliver(text) {
    if (host) host.elementClicked(text); else waiting.push(text);
  }
  if (typeof qt !== 'undefined' && qt.webChannelTransport) {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.@HOST@;
      while (waiting.length) host.elementClicked(waiting.shift());
    });
  }

  var valueTags = { INPUT: 1, TEXTAREA: 1, SELECT: 1, BUTTON: 1, OPTION: 1 };
  var formTags = { INPUT: 1, TEXTAREA: 1, SELECT: 1, BUTTON: 1, FIELDSET: 1, OBJECT: 1, OUTPUT: 1 };

  function tagOf(el) { return String(el.tagName || '').toUpperCase(); }
  function attr(el, name) { var v = el.getAttribute(name); return v === null ? '' : String(v); }
  // The live value: typed text, the selected option's value; for other
  // elements (links above all) the value attribute.
  function valueOf(el) {
    return valueTags[tagOf(el)] && typeof el.value === 'string' ? el.value : attr(el, 'value');
  }
  // Form controls report their effective type (an input without one is "text").
  function typeOf(el) {
    return valueTags[tagOf(el)] && typeof el.type === 'string' ? el.type : attr(el, 'type');
  }

  // The document's element lookup: ids and names alike.
  function lookup(key) {
    var all = document.getElementsByTagName('*'), found = [];
    if (!key) return found;
    for (var i = 0; i < all.length; ++i) {
      var el = all[i];
      if (el.id === key || el.getAttribute('name') === key) found.push(el);
    }
    return found;
  }

  // The host keeps the last snapshot it was given. A click sends a whole new
  // one only when the document changed since then; otherwise the live values
  // are enough, which on a long page saves serialising every element again.
  // Typing changes no markup, so values travel apart from the observer.
  var snapSerial = 0;
  var dirty = true;
  var observer = null;
  try {
    observer = new MutationObserver(function () { dirty = true; });
    observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  } catch (e) {
    observer = null;
  }
  function changedSinceSnapshot() {
    if (!observer) return true;
    if (observer.takeRecords().length) dirty = true;
    return dirty;
  }

  // [index, value, checked] of every control, the index as in snapshot().
  function liveValues() {
    var all = document.getElementsByTagName('*'), values = [];
    for (var i = 0; i < all.length; ++i) {
      var el = all[i], tag = tagOf(el);
      if (!valueTags[tag]) continue;
      values.push([i, valueOf(el), tag === 'OPTION' ? el.selected === true : el.checked === true]);
    }
    return { base: snapSerial, values: values };
  }

  // A text box's maxlength would cut what is typed or pasted past it
  // without a word: the limit is taken off the box before a key reaches it,
  // and what is too long for where it is stored is refused by the save that
  // reads it, with its message. The host still reads the attribute under
  // its own name.
  var limitMark = 'data-vanto-maxlength';
  function freeLimits() {
    var boxes = document.getElementsByTagName('input');
    for (var i = 0; i < boxes.length; ++i) {
      var el = boxes[i];
      if (!el.hasAttribute('maxlength')) continue;
      el.setAttribute(limitMark, el.getAttribute('maxlength'));
      el.removeAttribute('maxlength');
    }
  }
  function attrName(name) { return name === limitMark ? 'maxlength' : name; }

  function snapshot() {
    if (observer) observer.takeRecords();
    dirty = false;
    var all = document.getElementsByTagName('*');
    var forms = Array.prototype.slice.call(document.forms);
    var body = document.body;
    var elements = [];
    for (var i = 0; i < all.length; ++i) {
      var el = all[i], tag = tagOf(el), attrs = [];
      for (var a = 0; a < el.attributes.length; ++a)
        attrs.push([attrName(el.attributes[a].name), el.attributes[a].value]);
      var checked = tag === 'OPTION' ? el.selected === true : el.checked === true;
      elements.push({
        t: tag, id: attr(el, 'id'), n: attr(el, 'name'), ty: typeOf(el), v: valueOf(el), c: checked,
        b: !!body && el !== body && body.contains(el),
        f: formTags[tag] && el.form ? forms.indexOf(el.form) : -1,
        a: attrs
      });
    }
    return {
      serial: ++snapSerial,
      url: document.URL, title: document.title, charset: document.characterSet,
      hasBody: !!body, bodyHtml: body ? body.innerHTML : '', bodyText: body ? body.innerText : '',
      forms: forms.map(function (f) { return [attr(f, 'name'), attr(f, 'id')]; }),
      elements: elements
    };
  }

  // A form's fields as the host reads them: push buttons and resets left out,
  // unchecked boxes and radios left out, a box or radio whose name (ignoring
  // case) has an earlier pair changes that pair instead of adding one.
  function formFields(form) {
    var pairs = [], els = form.elements;
    for (var i = 0; i < els.length; ++i) {
      var el = els[i], tag = tagOf(el);
      if (tag !== 'INPUT' && tag !== 'TEXTAREA' && tag !== 'SELECT') continue;
      var type = String(el.type || '').toUpperCase();
      if (type === 'BUTTON' || type === 'RESET') continue;
      var name = String(el.name || ''), value = String(el.value);
      if (type === 'CHECKBOX' || type === 'RADIO') {
        if (!el.checked) continue;
        var key = name.toUpperCase(), earlier = null;
        for (var p = 0; p < pairs.length && !earlier; ++p)
          if (pairs[p][0].toUpperCase() === key) earlier = pairs[p];
        if (earlier) {
          earlier[1] = type === 'CHECKBOX' ? earlier[1] + ',' + value : value;
          continue;
        }
      }
      pairs.push([name, value]);
    }
    return pairs;
  }

  function clickMessage(id) {
    var found = lookup(id);
    var msg = { token: token, id: id, tag: '', fault: '', linkValue: '', fields: [] };
    if (found.length === 0) msg.fault = 'notFound';
    else if (found.length > 1) msg.fault = 'ambiguous';
    else {
      var el = found[0];
      msg.tag = tagOf(el);
      if (msg.tag === 'INPUT') {
        if (el.form) msg.fields = formFields(el.form); else msg.fault = 'noForm';
      } else if (msg.tag === 'A') {
        msg.linkValue = attr(el, 'value');
      }
    }
    if (changedSinceSnapshot()) msg.snapshot = snapshot(); else msg.values = liveValues();
    return JSON.stringify(msg);
  }

  function bind(id) {
    var found = lookup(id);
    if (found.length !== 1) return false;
    var el = found[0];
    if (bound.get(id) === el) return true;
    // The forwarder replaces the element's own click handler.
    el.removeAttribute('onclick');
    el.addEventListener('click', function () { deliver(clickMessage(id)); });
    bound.set(id, el);
    return true;
  }

  // Several ids at once, each looked up in one pass over the document.
  function bindAll() {
    var all = document.getElementsByTagName('*'), byKey = new Map(), n = 0;
    for (var i = 0; i < all.length; ++i) {
      var el = all[i], id = el.id, name = el.getAttribute('name');
      if (id) { if (!byKey.has(id)) byKey.set(id, []); byKey.get(id).push(el); }
      if (name && name !== id) { if (!byKey.has(name)) byKey.set(name, []); byKey.get(name).push(el); }
    }
    for (var k = 0; k < arguments.length; ++k) {
      var key = arguments[k], found = byKey.get(key) || [];
      if (found.length !== 1) break;
      var el = found[0];
      if (bound.get(key) !== el) {
        el.removeAttribute('onclick');
        el.addEventListener('click', (function (id) { return function () { deliver(clickMessage(id)); }; })(key));
        bound.set(key, el);
      }
      ++n;
    }
    return n;
  }

  function setValue(key, value) {
    var found = lookup(key);
    if (found.length !== 1) return false;
    var el = found[0];
    if (valueTags[tagOf(el)]) el.value = value; else el.setAttribute('value', value);
    return true;
  }

  function setSrc(key, src) {
    var found = lookup(key);
    if (found.length !== 1) return false;
    found[0].setAttribute('src', src);
    return true;
  }

  // Chromium ignores a page break asked of an inline element (a <br> above
  // all); an empty block in front of it carries the break to the printer.
  var breakMark = 'data-vanto-print-break';
  function preparePrint() {
    finishPrint();
    if (!document.body) return 0;
    var all = document.body.getElementsByTagName('*'), targets = [];
    for (var i = 0; i < all.length; ++i) {
      var el = all[i], cs = window.getComputedStyle(el);
      var inline = tagOf(el) === 'BR' || String(cs.display).indexOf('inline') === 0;
      if (!inline) continue;
      var before = cs.breakBefore === 'page' || cs.pageBreakBefore === 'always';
      var after = cs.breakAfter === 'page' || cs.pageBreakAfter === 'always';
      if (before || after) targets.push([el, before, after]);
    }
    targets.forEach(function (t) {
      function block() {
        var d = document.createElement('div');
        d.setAttribute(breakMark, '');
        d.style.cssText = 'break-before:page;page-break-before:always;height:0;margin:0;padding:0;border:0';
        return d;
      }
      if (t[1]) t[0].parentNode.insertBefore(block(), t[0]);
      if (t[2]) t[0].parentNode.insertBefore(block(), t[0].nextSibling);
    });
    return targets.length;
  }
  function finishPrint() {
    var marks = document.querySelectorAll('div[' + breakMark + ']');
    for (var i = 0; i < marks.length; ++i) marks[i].parentNode.removeChild(marks[i]);
    return marks.length;
  }

  // How the page shows on screen (paper keeps the page's own layout): the
  // values of a table (names, dates, the words of its heads) and links stay
  // whole on their lines, and a table wider than the view scrolls sideways.
  // A cell of free text (a line of more than freeTextLength characters, or
  // one that holds a table of its own) still wraps, between words and
  // sentences only: a value with its note ("W/H：-7.2%(小于-20%消瘦，大于20%
  // 肥胖)") takes two lines rather than push the table past the view. The
  // rules are an adopted style sheet: neither the document's markup nor what
  // the host reads of it changes.
  var freeTextLength = 20;
  var lineBreakingTags = { BR: 1, P: 1, DIV: 1, TABLE: 1, TR: 1, LI: 1, UL: 1, OL: 1, HR: 1, PRE: 1,
                           H1: 1, H2: 1, H3: 1, H4: 1, H5: 1, H6: 1 };
  function collapsedLength(text) { return text.replace(/\s+/g, ' ').trim().length; }
  function isFreeText(cell) {
    if (collapsedLength(cell.textContent) <= freeTextLength) return false;
    if (cell.getElementsByTagName('table').length) return true;
    // The longest of its lines between line breaks of the markup.
    var walker = document.createTreeWalker(cell, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT), line = '';
    for (var n = walker.nextNode(); n; n = walker.nextNode()) {
      if (n.nodeType === Node.TEXT_NODE) line += n.data;
      else if (lineBreakingTags[tagOf(n)]) line = ' ';
      if (collapsedLength(line) > freeTextLength) return true;
    }
    return false;
  }
  // The cell's place in the document as a selector.
  function placeOf(el) {
    var path = [];
    for (; el && el !== document.documentElement; el = el.parentElement) {
      var n = 1;
      for (var s = el.previousElementSibling; s; s = s.previousElementSibling) ++n;
      path.unshift(':nth-child(' + n + ')');
    }
    return ':root > ' + path.join(' > ');
  }
  var wholeSheet = null;
  function showWhole() {
    if (!wholeSheet) {
      try {
        var sheet = new CSSStyleSheet();
        document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
        wholeSheet = sheet;
      } catch (e) {
        return;
      }
    }
    var free = [], cells = document.querySelectorAll('td, th');
    for (var i = 0; i < cells.length; ++i)
      if (isFreeText(cells[i])) free.push(placeOf(cells[i]));
    var rules = 'td, th, a { white-space: nowrap; }';
    if (free.length) rules += ' ' + free.join(', ') + ' { white-space: normal; word-break: keep-all; }';
    wholeSheet.replaceSync('@media screen { ' + rules + ' }');
  }
  // Again whenever the document's structure changes (a body replaced, rows
  // a page script adds), once per turn of the page's loop.
  var wholePending = false;
  function showWholeSoon() {
    if (wholePending) return;
    wholePending = true;
    setTimeout(function () { wholePending = false; showWhole(); }, 0);
  }
  // The rules for values hold from the first paint, which a long page gets
  // before the parser is done; its free text is known once it is.
  showWhole();
  freeLimits();
  document.addEventListener('DOMContentLoaded', function () {
    showWhole();
    freeLimits();
    try {
      new MutationObserver(showWholeSoon).observe(document, { subtree: true, childList: true, characterData: true });
      // A box a page script adds or limits is freed before a key reaches it.
      new MutationObserver(freeLimits).observe(document, { subtree: true, childList: true, attributes: true,
                                                           attributeFilter: ['maxlength'] });
    } catch (e) {
    }
  });

  window.__vantoBridge = {
    snapshot: function (t) { token = t; return JSON.stringify(snapshot()); },
    refresh: function () { return JSON.stringify(snapshot()); },
    bind: bind,
    bindAll: bindAll,
    setValue: setValue,
    setSrc: setSrc,
    setBody: function (html) {
      if (!document.body) return null;
      document.body.innerHTML = html;
      return JSON.stringify(snapshot());
    },
    preparePrint: preparePrint,
    finishPrint: finishPrint
  };
})();
)JS";

}  // namespace

QString bridgeScriptSource() {
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (channelJs.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(channelJs.readAll());
    source += QString::fromUtf8(bridgeSource).replace(QStringLiteral("@HOST@"),
                                                      QLatin1String(hostObjectName));
    return source;
}

}  // namespace platform::browser_detail
