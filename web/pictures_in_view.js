// Pictures drawn only near the view. Each picture is a canvas of the picture's size, drawn from
// its file when it comes within two screens of the view and emptied (its backing store given
// back) when it leaves: the browser keeps decoded images cached, however they are hidden, so a
// list of a thousand pictures would otherwise hold a thousand decoded pictures.
"use strict";

const sources = new WeakMap();  // canvas -> { blob, width, height }

async function draw(canvas) {
  const source = sources.get(canvas);
  if (!source || canvas.dataset.drawn === "yes") return;
  canvas.dataset.drawn = "drawing";
  const bitmap = await createImageBitmap(source.blob);
  if (canvas.dataset.drawn !== "drawing") return bitmap.close();  // left the view meanwhile
  canvas.width = source.width;
  canvas.height = source.height;
  canvas.getContext("2d").drawImage(bitmap, 0, 0);
  bitmap.close();
  canvas.dataset.drawn = "yes";
}

function empty(canvas) {
  canvas.width = 0;
  canvas.height = 0;
  canvas.dataset.drawn = "no";
}

const nearView = new IntersectionObserver((changes) => {
  for (const { target, isIntersecting } of changes) {
    if (isIntersecting) draw(target).catch(() => empty(target));
    else empty(target);
  }
}, { rootMargin: "200% 0px" });

// A canvas that shows the picture in `blob` while it is near the view.
function pictureCanvas(blob, width, height, label) {
  const canvas = document.createElement("canvas");
  canvas.setAttribute("role", "img");
  canvas.setAttribute("aria-label", label);
  Object.assign(canvas.dataset, { width, height });
  sources.set(canvas, { blob, width, height });
  empty(canvas);
  nearView.observe(canvas);
  return canvas;
}

function forgetPicture(canvas) {
  nearView.unobserve(canvas);
  sources.delete(canvas);
  empty(canvas);
}
