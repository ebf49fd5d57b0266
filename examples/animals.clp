; Animal identification.
;
; The observations about the animal are the facts of the deffacts
; "observations" below, so the program runs without typing anything: change
; them (or add your own) to identify another animal. Rules first classify the
; animal (mammal, bird, carnivore, ungulate) and then name it; when no rule
; can name it, a low-salience rule says so.

(deftemplate observation "Something seen about the animal"
   (slot feature)
   (slot value (default yes)))

(deftemplate class "A class the animal belongs to"
   (slot name))

(deftemplate animal "The identified animal"
   (slot name))

(deffacts observations
   (observation (feature hair))
   (observation (feature eats-meat))
   (observation (feature tawny))
   (observation (feature dark-spots)))

; ---- classes

(defrule mammal-by-hair
   (observation (feature hair) (value yes))
   =>
   (assert (class (name mammal))))

(defrule mammal-by-milk
   (observation (feature gives-milk) (value yes))
   =>
   (assert (class (name mammal))))

(defrule bird-by-feathers
   (observation (feature feathers) (value yes))
   =>
   (assert (class (name bird))))

(defrule carnivore-by-diet
   (class (name mammal))
   (observation (feature eats-meat) (value yes))
   =>
   (assert (class (name carnivore))))

(defrule carnivore-by-teeth
   (class (name mammal))
   (observation (feature pointed-teeth) (value yes))
   (observation (feature claws) (value yes))
   =>
   (assert (class (name carnivore))))

(defrule ungulate-by-hoofs
   (class (name mammal))
   (observation (feature hoofs) (value yes))
   =>
   (assert (class (name ungulate))))

; ---- animals

(defrule cheetah
   (class (name carnivore))
   (observation (feature tawny) (value yes))
   (observation (feature dark-spots) (value yes))
   =>
   (assert (animal (name cheetah))))

(defrule tiger
   (class (name carnivore))
   (observation (feature tawny) (value yes))
   (observation (feature black-stripes) (value yes))
   =>
   (assert (animal (name tiger))))

(defrule giraffe
   (class (name ungulate))
   (observation (feature long-neck) (value yes))
   (observation (feature dark-spots) (value yes))
   =>
   (assert (animal (name giraffe))))

(defrule zebra
   (class (name ungulate))
   (observation (feature black-stripes) (value yes))
   =>
   (assert (animal (name zebra))))

(defrule penguin
   (class (name bird))
   (observation (feature flies) (value no))
   (observation (feature swims) (value yes))
   =>
   (assert (animal (name penguin))))

(defrule albatross
   (class (name bird))
   (observation (feature flies-well) (value yes))
   =>
   (assert (animal (name albatross))))

; ---- answers

(defrule report
   (animal (name ?name))
   =>
   (printout t "The animal is a " ?name "." crlf))

(defrule unknown
   (declare (salience -10))
   (not (animal))
   =>
   (printout t "The animal could not be identified." crlf))

(reset)
(printout t "Identifying the animal..." crlf)
(run)
