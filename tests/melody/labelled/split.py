# Which half of the labelled set a tune belongs to. Every file made from the
# same tune (any arrangement, with or without names) lands in the same half,
# so the held-out half holds tunes the rules were never shaped on. The half
# follows from a hash of the tune's name alone: nobody picks it.
import hashlib


def half(tune_id):
    """'dev' or 'held' for the tune called `tune_id`."""
    return "held" if int(hashlib.sha1(tune_id.encode("utf-8")).hexdigest(), 16) % 2 else "dev"
